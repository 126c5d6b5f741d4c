#pragma once

class HostPayDialog;
class QUrl;
class QWidget;
class SxJsCore;

// Shows the payment dialog's page in a web view of sx whose page is sx's own: it is the dialog's
// page view factory for as long as it lives.
class SxPaymentPages final
{
public:
    explicit SxPaymentPages(SxJsCore* core);
    ~SxPaymentPages();
    SxPaymentPages(const SxPaymentPages&) = delete;
    SxPaymentPages& operator=(const SxPaymentPages&) = delete;

private:
    QWidget* createView(HostPayDialog* dialog, const QUrl& url) const;

    SxJsCore* m_core;
};
