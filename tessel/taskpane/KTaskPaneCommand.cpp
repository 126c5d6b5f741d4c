/*
 * Connects one main window's task pane button with the content widget behind it. The constructor
 * creates the widget at once, but it has no parent until the host calls requestWidget. Skin
 * changes swap between two icons loaded up front, and destruction is announced by a signal
 * carrying the main window.
 */
#include "KTaskPaneCommand.h"

#include "KTaskPaneWidget.h"

#include "core/UiHelpers.h"
#include "core/UsageEvents.h"

#include "host/base/HostApplication.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostSkin.h"

namespace tessel {

namespace {
QIcon loadHostIcon(const char* name)
{
    HostApplication* application = HostApplication::instance();
    return application ? application->loadIcon(QString::fromLatin1(name)) : QIcon();
}

HostSkin* applicationSkin()
{
    HostApplication* application = HostApplication::instance();
    return application ? application->skin() : nullptr;
}
} // namespace

KTaskPaneCommand::KTaskPaneCommand(HostMainWindow* parent, HostMainWindow* hostObject)
    : HostTaskPaneCommand(parent, hostObject)
    , m_taskPaneWidget(new KTaskPaneWidget)
    , m_mainWindow(parent)
    , m_lightIcon(loadHostIcon("Tessel/taskpane/miniprogram_light"))
    , m_darkIcon(loadHostIcon("Tessel/taskpane/miniprogram_dark"))
{
    // The signal reports only later changes, so the first icon is chosen here.
    onSkinChanged();
    setAlias(QStringLiteral("TpMiniProgram"));
    setShortHint(tr("MiniProgram"));
    setTaskPaneType(paneType);
    setDefaultVisible(true);
    setVisible(true);
    if (HostSkin* skin = applicationSkin())
        connect(skin, SIGNAL(skinChanged()), this, SLOT(onSkinChanged()), Qt::UniqueConnection);
}

KTaskPaneCommand::~KTaskPaneCommand()
{
    // Sent first, while the members still exist; listeners receive the window pointer to identify
    // the command.
    emit aboutToClose(m_mainWindow);
    // A widget the host never took has no other owner.
    if (m_taskPaneWidget && !m_taskPaneWidget->parent()) {
        m_taskPaneWidget->hide();
        m_taskPaneWidget->deleteLater();
    }
}

void KTaskPaneCommand::paneActivated() {}

QMenu* KTaskPaneCommand::buttonMenu()
{
    return nullptr;
}

void KTaskPaneCommand::trigger()
{
    setVisible(true);
    HostTaskPaneCommand::trigger();
    postUsageEvent("vas_taskpane_buttonclick");
}

QWidget* KTaskPaneCommand::requestWidget(QWidget* parent)
{
    // Setting a parent passes ownership to it, and the destructor then leaves the widget alone. If
    // the widget was already destroyed, the QPointer yields null.
    if (m_taskPaneWidget)
        m_taskPaneWidget->setParent(parent);
    return m_taskPaneWidget.data();
}

KTaskPaneWidget* KTaskPaneCommand::taskPaneWidget() const
{
    return m_taskPaneWidget.data();
}

void KTaskPaneCommand::onSkinChanged()
{
    setIcon(isDarkSkinActive() ? m_darkIcon : m_lightIcon);
}

} // namespace tessel
