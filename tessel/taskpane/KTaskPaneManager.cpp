/*
 * Shows a given URL and title in the task pane of the current main window, creating that window's
 * command on first use. Commands are looked up in a map keyed by main window, and a command's
 * closing signal removes its entry. Each request sets the title, then the URL, then activates the
 * pane, in that order because loading may destroy the window or the command.
 */
#include "KTaskPaneManager.h"

#include "core/AddinLog.h"

#include "KTaskPaneCommand.h"
#include "KTaskPaneWidget.h"

#include "host/base/HostApplication.h"
#include "host/taskpane/HostListCommand.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/taskpane/HostTaskPane.h"
#include "host/taskpane/HostTaskPaneContainer.h"

#include <QPointer>

namespace tessel {

KTaskPaneManager::KTaskPaneManager() = default;

KTaskPaneManager::~KTaskPaneManager() = default;

KTaskPaneManager* KTaskPaneManager::instance()
{
    static KTaskPaneManager manager;
    return &manager;
}

void KTaskPaneManager::showTaskPane(const QString& url, const QString& title)
{
    HostApplication* application = HostApplication::instance();
    HostMainWindow* mainWindow = application ? application->currentMainWindow() : nullptr;
    if (!mainWindow) {
        logHostServiceFailure("showTaskPane", "main window");
        return;
    }
    // Both pointers are guarded because they are used again after the load, which can delete
    // either object.
    QPointer<HostMainWindow> window(mainWindow);
    QPointer<KTaskPaneCommand> command(m_commands.value(mainWindow));
    if (!command)
        command = createCommand(mainWindow);
    updateTitle(mainWindow, command, title);
    // Loading runs the host's browser, which may report back at once and end the pane's window.
    updateUrl(command, url);
    if (window && command)
        activatePane(mainWindow, command);
}

KTaskPaneCommand* KTaskPaneManager::command(HostMainWindow* mainWindow) const
{
    // Gives null for a window without an entry.
    return m_commands.value(mainWindow);
}

void KTaskPaneManager::onTaskPaneCmdClose(HostMainWindow* mainWindow)
{
    // The sender is in its destructor, so only the map entry is dropped; without this the map
    // would keep a dangling pointer.
    m_commands.remove(mainWindow);
}

KTaskPaneCommand* KTaskPaneManager::createCommand(HostMainWindow* mainWindow)
{
    auto* command = new KTaskPaneCommand(mainWindow, mainWindow);
    connect(command, SIGNAL(aboutToClose(HostMainWindow*)), this,
            SLOT(onTaskPaneCmdClose(HostMainWindow*)), Qt::UniqueConnection);
    if (!m_commands.contains(mainWindow))
        m_commands.insert(mainWindow, command);
    addToContainer(mainWindow, command);
    return command;
}

void KTaskPaneManager::addToContainer(HostMainWindow* mainWindow, KTaskPaneCommand* command)
{
    HostTaskPaneContainer* container = mainWindow->taskPaneContainer();
    if (!container)
        return;
    // An item of this type is already registered, so the command is not added a second time.
    if (container->itemByType(KTaskPaneCommand::paneType))
        return;
    auto* list = qobject_cast<HostListCommand*>(container->command());
    if (!list)
        return;
    list->append(command);
    container->addCommand(command);
}

void KTaskPaneManager::updateTitle(HostMainWindow* mainWindow, KTaskPaneCommand* command,
                                   const QString& title)
{
    HostTaskPaneContainer* container = mainWindow->taskPaneContainer();
    // Without a container the command's text stays unchanged too, so a later call still sees a
    // difference and sets both titles.
    if (!container || command->text() == title)
        return;
    command->setText(title);
    container->setTitleText(title);
}

void KTaskPaneManager::updateUrl(KTaskPaneCommand* command, const QString& url)
{
    // Null once the content was destroyed. Asking again for the URL already set does not reload
    // the page.
    KTaskPaneWidget* widget = command->taskPaneWidget();
    // A new pane loads whatever it is given, an empty URL too (it ends on the failure page).
    if (!widget || (widget->hasUrl() && widget->url() == url))
        return;
    widget->setUrl(url);
}

void KTaskPaneManager::activatePane(HostMainWindow* mainWindow, KTaskPaneCommand* command)
{
    HostTaskPaneContainer* container = mainWindow->taskPaneContainer();
    if (!container)
        return;
    // A locked container skips the pane's own show step but is still made visible and activated
    // below. An unlocked one without a pane ends the call before activation.
    if (!container->isLocked()) {
        HostTaskPane* pane = container->taskPane();
        if (!pane)
            return;
        // The content is shown explicitly only when the pane was hidden; a visible pane keeps its
        // content's state.
        if (!pane->isVisible()) {
            pane->show();
            if (QWidget* content = container->contentWidget())
                content->setVisible(true);
        }
    }
    container->setVisible(true);
    container->activateItem(command);
}

} // namespace tessel
