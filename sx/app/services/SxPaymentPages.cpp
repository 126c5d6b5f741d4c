#include "SxPaymentPages.h"

#include "js/SxWebPage.h"

#include "host/ui/HostPayDialog.h"

#include <QLoggingCategory>
#include <QWebEngineView>

// The payment pages log as part of the host.
Q_LOGGING_CATEGORY(lcSxPayment, "sx.host", QtInfoMsg)

SxPaymentPages::SxPaymentPages(SxJsCore* core)
    : m_core(core)
{
    HostPayDialog::setPageViewFactory(
        [this](HostPayDialog* dialog, const QUrl& url) { return createView(dialog, url); });
}

SxPaymentPages::~SxPaymentPages()
{
    HostPayDialog::setPageViewFactory(nullptr);
}

QWidget* SxPaymentPages::createView(HostPayDialog* dialog, const QUrl& url) const
{
    auto* view = new QWebEngineView(dialog);
    auto* page = new SxWebPage(m_core, nullptr);
    view->setPage(page);
    QObject::connect(view, &QObject::destroyed, page, &SxWebPage::retire);
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page](bool ok) {
        qCInfo(lcSxPayment).noquote() << "payment page" << (ok ? "load finished" : "load failed")
                                      << page->requestedUrl().toString();
    });
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, dialog, &QWidget::close);
    view->load(url);
    return view;
}
