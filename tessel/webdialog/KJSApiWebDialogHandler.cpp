/*
 * Creates dialogs under the current main window and keeps each in a map until it reports
 * aboutToClose(). A dialog emits that from its destructor, so hiding one leaves it counted, and
 * closing frees its place once it is deleted. Hiding and reshowing both check the map first.
 */
#include "KJSApiWebDialogHandler.h"

#include "KJSWebDialog.h"

#include "host/base/HostApplication.h"
#include "host/taskpane/HostMainWindow.h"

#include <QApplication>

namespace tessel {

KJSApiWebDialogHandler* KJSApiWebDialogHandler::instance()
{
    static KJSApiWebDialogHandler handler;
    return &handler;
}

KJSApiWebDialogHandler::KJSApiWebDialogHandler() = default;
KJSApiWebDialogHandler::~KJSApiWebDialogHandler() = default;

bool KJSApiWebDialogHandler::isOpenDialog(QObject* object) const
{
    return object && m_dialogs.contains(object);
}

KJSWebDialog* KJSApiWebDialogHandler::showDialog(const QString& url, const QString& title,
                                                 int width, int height, bool modal)
{
    if (m_dialogs.size() >= maxOpenDialogs)
        return nullptr;
    HostApplication* application = HostApplication::instance();
    QWidget* parent = application ? application->currentMainWindow() : nullptr;
    auto* dialog = new KJSWebDialog(parent, url, title, width, height, modal);
    connect(dialog, SIGNAL(aboutToClose()), this, SLOT(onClose()), Qt::UniqueConnection);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Entered before show(), which builds the page and starts its load, so the dialog is already
    // tracked meanwhile.
    m_dialogs.insert(dialog, dialog);
    dialog->show();
    return dialog;
}

void KJSApiWebDialogHandler::hideDialog()
{
    QWidget* active = QApplication::activeWindow();
    if (!isOpenDialog(active))
        return;
    m_hiddenDialog = active;
    active->hide();
}

void KJSApiWebDialogHandler::reshowDialog()
{
    if (m_hiddenDialog && isOpenDialog(m_hiddenDialog))
        m_hiddenDialog->show();
}

void KJSApiWebDialogHandler::onClose()
{
    // The sender is being destroyed here, so its address serves as a map key and nothing is called
    // on it.
    QObject* dialog = sender();
    if (isOpenDialog(dialog))
        m_dialogs.remove(dialog);
}

} // namespace tessel
