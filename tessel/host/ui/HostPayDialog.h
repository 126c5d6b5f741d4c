#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

// The host's payment dialog: shows the payment page of a URL. How a page is shown is the host's
// (a web view); the host installs a factory for that view.
class SXSDK_EXPORT HostPayDialog : public QDialog
{
    Q_OBJECT

public:
    // Makes the widget that shows `url` inside `dialog` (the dialog becomes its parent).
    using PageViewFactory = std::function<QWidget*(HostPayDialog* dialog, const QUrl& url)>;
    // Without a factory the dialog shows the address as text.
    static void setPageViewFactory(PageViewFactory factory);

    // `modal`: window-modal; `deleteOnClose`: the dialog deletes itself when closed;
    // `margin`: the space around the page, in device-independent pixels.
    HostPayDialog(QWidget* parent, int width, int height, bool modal, bool deleteOnClose,
                  int margin);
    ~HostPayDialog() override;

    int margin() const { return m_margin; }
    QUrl url() const { return m_url; }
    QWidget* pageView() const { return m_view; }

    // Replaces the shown page and shows the dialog.
    void showUrl(const QUrl& url);

private:
    QWidget* createView(const QUrl& url);

    int m_margin;
    QUrl m_url;
    QPointer<QWidget> m_view;
};
