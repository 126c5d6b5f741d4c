#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class HostTaskPaneCommand;
class QStackedLayout;

// The page area of a task pane container: one page per pane command, one page in front. A page
// asks its command for the content widget when it is created; the widget then belongs to the
// page. A destroyed command's page goes away with it.
class SXSDK_EXPORT HostTaskPane : public QWidget
{
    Q_OBJECT

public:
    explicit HostTaskPane(QWidget* parent = nullptr);
    ~HostTaskPane() override;

    // Brings `command`'s page to the front, creating the page first.
    void showPage(HostTaskPaneCommand* command);
    bool hasPage(const HostTaskPaneCommand* command) const;
    void removePage(HostTaskPaneCommand* command);
    // The command whose page is in front, or null.
    HostTaskPaneCommand* currentCommand() const;
    // The content widget that `command` supplied to its page, or null.
    QWidget* contentWidget(const HostTaskPaneCommand* command) const;
    int pageCount() const;

private:
    struct Page
    {
        QPointer<HostTaskPaneCommand> command;
        QPointer<QWidget> page;
        QPointer<QWidget> content;
    };

    const Page* findPage(const HostTaskPaneCommand* command) const;
    QWidget* createPage(HostTaskPaneCommand* command);
    void dropPage(const Page& page);
    void onCommandDestroyed();

    QPointer<QStackedLayout> m_stack;
    std::vector<Page> m_pages;
};
