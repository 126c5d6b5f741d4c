/*
 * Stacks one page widget per command and records each in m_pages with guarded pointers to its
 * command, page and content. showPage() finds the record or lets createPage() add it and request
 * the content, then raises the page. removePage() and the destruction of a command both take the
 * record out first and then retire the widget through dropPage().
 */
#include "host/taskpane/HostTaskPane.h"

#include "host/taskpane/HostTaskPaneCommand.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

HostTaskPane::HostTaskPane(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
}

HostTaskPane::~HostTaskPane()
{
    // The pages go with this widget; their commands must not call back into it meanwhile.
    for (const Page& page : m_pages) {
        if (page.command)
            disconnect(page.command, nullptr, this, nullptr);
    }
}

void HostTaskPane::showPage(HostTaskPaneCommand* command)
{
    if (!command || !m_stack)
        return;
    const Page* existing = findPage(command);
    QPointer<QWidget> page = existing ? existing->page.data() : createPage(command);
    if (page)
        m_stack->setCurrentWidget(page);
}

bool HostTaskPane::hasPage(const HostTaskPaneCommand* command) const
{
    return findPage(command) != nullptr;
}

void HostTaskPane::removePage(HostTaskPaneCommand* command)
{
    auto it = std::find_if(m_pages.begin(), m_pages.end(),
                           [command](const Page& page) { return page.command == command; });
    // With a null command the search could match a record whose command is gone, so null is
    // rejected before the result is used.
    if (!command || it == m_pages.end())
        return;
    // The copy keeps the page pointer for dropPage(), because erase() invalidates the iterator.
    const Page removed = *it;
    m_pages.erase(it);
    disconnect(command, nullptr, this, nullptr);
    dropPage(removed);
}

HostTaskPaneCommand* HostTaskPane::currentCommand() const
{
    QWidget* current = m_stack ? m_stack->currentWidget() : nullptr;
    for (const Page& page : m_pages) {
        // The test of current keeps an empty stack from matching a record whose page pointer is
        // null.
        if (current && page.page == current)
            return page.command.data();
    }
    return nullptr;
}

QWidget* HostTaskPane::contentWidget(const HostTaskPaneCommand* command) const
{
    const Page* page = findPage(command);
    return page ? page->content.data() : nullptr;
}

int HostTaskPane::pageCount() const
{
    return static_cast<int>(m_pages.size());
}

// The result points into m_pages, so it is valid only until a page is added or removed.
const HostTaskPane::Page* HostTaskPane::findPage(const HostTaskPaneCommand* command) const
{
    if (!command)
        return nullptr;
    for (const Page& page : m_pages) {
        if (page.command.data() == command)
            return &page;
    }
    return nullptr;
}

QWidget* HostTaskPane::createPage(HostTaskPaneCommand* command)
{
    auto* pageWidget = new QWidget(this);
    auto* column = new QVBoxLayout(pageWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stack->addWidget(pageWidget);
    connect(command, &QObject::destroyed, this, &HostTaskPane::onCommandDestroyed);
    // The record is stored before the content is requested, so a nested showPage() for the same
    // command finds it and creates no second page.
    m_pages.push_back(Page{command, pageWidget, nullptr});

    QPointer<QWidget> page(pageWidget);
    QPointer<QWidget> content = command->requestWidget(pageWidget);
    // The request runs the command's code, which may have ended the command or the page.
    auto it = std::find_if(m_pages.begin(), m_pages.end(),
                           [&page](const Page& entry) { return page && entry.page == page; });
    // The record is searched for again because the request may have moved it within m_pages. If it
    // is gone, showPage() gets null and raises nothing.
    if (it == m_pages.end())
        return nullptr;
    if (content) {
        column->addWidget(content);
        content->show();
        it->content = content;
    }
    return page.data();
}

void HostTaskPane::dropPage(const Page& page)
{
    if (!page.page)
        return;
    if (m_stack)
        m_stack->removeWidget(page.page);
    page.page->hide();
    // Deferred: the page's content may be delivering the notification that ended its command.
    page.page->deleteLater();
}

void HostTaskPane::onCommandDestroyed()
{
    // Live records move to the front in their old order: live, dead, live becomes live, live,
    // dead. The dead ones are copied out and erased before dropPage() runs, so m_pages is already
    // consistent by then.
    auto dead = std::stable_partition(m_pages.begin(), m_pages.end(),
                                      [](const Page& page) { return !page.command.isNull(); });
    std::vector<Page> removed(dead, m_pages.end());
    m_pages.erase(dead, m_pages.end());
    for (const Page& page : removed)
        dropPage(page);
}
