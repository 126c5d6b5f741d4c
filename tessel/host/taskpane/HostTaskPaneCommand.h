#pragma once

#include "host/base/HostSdkGlobal.h"
#include "host/taskpane/HostCommand.h"

#include <QPointer>
#include <QString>

class HostMainWindow;
class HostTaskPaneContainer;
class QMenu;
class QWidget;

// A pane of a main window's task pane container: the pane's button in the container's pane list
// and the widget the pane shows, which the container requests when it first shows the pane.
class SXSDK_EXPORT HostTaskPaneCommand : public HostCommand
{
    Q_OBJECT

public:
    // `parent` owns the command; `hostWindow` is the main window whose container shows it.
    HostTaskPaneCommand(QObject* parent, HostMainWindow* hostWindow);
    ~HostTaskPaneCommand() override;

    HostMainWindow* hostWindow() const;
    // The container that holds this pane since it was added there; null before or after.
    HostTaskPaneContainer* container() const;

    QString alias() const { return m_alias; }
    void setAlias(const QString& alias) { m_alias = alias; }
    // The kind of pane; a container holds at most one pane of a kind its host cares about.
    int taskPaneType() const { return m_taskPaneType; }
    void setTaskPaneType(int type) { m_taskPaneType = type; }
    // Whether the pane's button is listed when the host resets its layout.
    bool isDefaultVisible() const { return m_defaultVisible; }
    void setDefaultVisible(bool visible) { m_defaultVisible = visible; }
    // Sets the visibility to the default one.
    void restoreDefaultVisibility();

    // Called by the container each time it brings this pane to the front.
    virtual void paneActivated();
    // A menu for the pane's button, or null for none; the command keeps ownership.
    virtual QMenu* buttonMenu();
    // Requests the pane's content widget, reparented to `parent`; null when there is none.
    virtual QWidget* requestWidget(QWidget* parent);

public slots:
    // Shows the container with this pane in front, then announces the trigger.
    void trigger() override;

private:
    friend class HostTaskPaneContainer;
    void setContainer(HostTaskPaneContainer* container);

    QPointer<HostMainWindow> m_hostWindow;
    QPointer<HostTaskPaneContainer> m_container;
    QString m_alias;
    int m_taskPaneType = 0;
    bool m_defaultVisible = false;
};
