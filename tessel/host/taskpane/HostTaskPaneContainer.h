#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QDockWidget>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class HostCommand;
class HostListCommand;
class HostTaskPane;
class HostTaskPaneCommand;
class QToolButton;
class QVBoxLayout;

// A main window's task pane container: a dock widget whose content shows the task pane (the page
// of the active pane) beside the pane list, a button per listed command with its icon and short
// hint. A locked container keeps its place: the user can neither move, float nor close it.
class SXSDK_EXPORT HostTaskPaneContainer : public QDockWidget
{
    Q_OBJECT

public:
    explicit HostTaskPaneContainer(QWidget* parent = nullptr);
    ~HostTaskPaneContainer() override;

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

    // The page area, or null when the container has none.
    HostTaskPane* taskPane() const;
    // Replaces the page area (null removes it); the container owns the new one.
    void setTaskPane(HostTaskPane* pane);

    // The container's own command: the list of its panes. A host that sets another command keeps
    // ownership of it; the pane list then shows no buttons.
    HostCommand* command() const;
    void setCommand(HostCommand* command);

    // The added pane of the given type, or null.
    HostTaskPaneCommand* itemByType(int type) const;
    QList<HostTaskPaneCommand*> items() const;
    // Adds `command` as a pane of this container, listing it when the own command is a list.
    void addCommand(HostTaskPaneCommand* command);
    // Brings the added pane's page to the front; commands that are not added are ignored.
    void activateItem(HostTaskPaneCommand* command);
    HostTaskPaneCommand* activeItem() const;

    QString titleText() const { return m_titleText; }
    void setTitleText(const QString& title);

    // The dock widget's content: the task pane and the pane list.
    QWidget* contentWidget() const;
    // Shows the container, its content and task pane, with `command`'s page in front.
    void showItem(HostTaskPaneCommand* command);
    // The button of a listed command in the pane list, or null.
    QToolButton* paneButton(const HostCommand* command) const;

signals:
    void itemActivated(HostTaskPaneCommand* command);

private:
    void buildContent();
    void syncPaneButtons();
    QToolButton* createPaneButton(HostCommand* command);
    void updatePaneButton(HostCommand* command);
    void updateButtonChecks();
    void onItemDestroyed();
    HostListCommand* listCommand() const;

    bool m_locked = false;
    QString m_titleText;
    QPointer<HostCommand> m_command;
    QPointer<HostListCommand> m_ownList;
    QPointer<QWidget> m_content;
    QPointer<HostTaskPane> m_taskPane;
    QPointer<QWidget> m_paneList;
    QPointer<QVBoxLayout> m_paneListLayout;
    QList<QPointer<HostTaskPaneCommand>> m_items;
    QPointer<HostTaskPaneCommand> m_activeItem;
    QHash<const HostCommand*, QPointer<QToolButton>> m_buttons;
};
