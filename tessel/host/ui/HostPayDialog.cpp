/*
 * Shows one page at a time in a dialog whose single layout slot holds the current view. The view
 * comes from a factory shared by all dialogs, or from a plain text label when the factory is unset
 * or returns null. The factory is consulted at each showUrl(), so a change affects later pages and
 * not those already shown.
 */
#include "host/ui/HostPayDialog.h"

#include "host/ui/HostStyle.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace {
HostPayDialog::PageViewFactory& pageViewFactory()
{
    static HostPayDialog::PageViewFactory factory;
    return factory;
}
} // namespace

void HostPayDialog::setPageViewFactory(PageViewFactory factory)
{
    // An empty function brings the text label back.
    pageViewFactory() = std::move(factory);
}

HostPayDialog::HostPayDialog(QWidget* parent, int width, int height, bool modal, bool deleteOnClose,
                             int margin)
    : QDialog(parent)
    , m_margin(margin)
{
    setProperty("qtspyName", QStringLiteral("HostPayDialog"));
    setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    setWindowModality(modal ? Qt::WindowModal : Qt::NonModal);
    resize(HostStyle::scaleSize(QSize(width, height)));
    auto* layout = new QVBoxLayout(this);
    const int space = int(HostStyle::scale(margin));
    layout->setContentsMargins(space, space, space, space);
}

HostPayDialog::~HostPayDialog() = default;

QWidget* HostPayDialog::createView(const QUrl& url)
{
    if (const PageViewFactory& factory = pageViewFactory()) {
        if (QWidget* view = factory(this, url))
            return view;
    }
    // Without a page view the address is shown as text, cut short so that a long one cannot
    // stall the layout.
    constexpr int shownLength = 256;
    QString text = url.toDisplayString();
    if (text.size() > shownLength)
        text = text.left(shownLength) + QChar(0x2026);
    auto* address = new QLabel(text, this);
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setWordWrap(true);
    return address;
}

void HostPayDialog::showUrl(const QUrl& url)
{
    // The URL is stored before the view is made, so a factory that asks the dialog for url() gets
    // the new one.
    m_url = url;
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->hide();
        // Deletion waits for the event loop, so a call coming from the old view's own handler can
        // finish first. The factory must therefore return a fresh widget each time.
        m_view->deleteLater();
    }
    m_view = createView(url);
    m_view->setParent(this);
    layout()->addWidget(m_view);
    show();
}
