#pragma once

#include "host/browser/HostJsapiBrowserWidget.h"

namespace tessel {

// The browser widget of the add-in's panes and dialogs: its pages carry the "Extension" object,
// and the notifications of the one browser it adopted (the first that finished loading) come out
// as signals, each before the base behaviour runs.
class KJSApiBrowserWidget : public HostJsapiBrowserWidget
{
    Q_OBJECT

public:
    explicit KJSApiBrowserWidget(QWidget* parent = nullptr);
    ~KJSApiBrowserWidget() override;

    // Sets the URL and makes sure the browser view exists, so loading starts also while the
    // widget is not in front.
    void loadUrl(const QString& url);

    // -1 until the first load finished.
    int adoptedBrowserId() const { return m_browserId; }

    void onLoadFinished(int browserId) override;
    void onLoadError(int browserId, qint64 errorCode, int errorKind, const QString& description,
                     const QString& failedUrl) override;
    void onRenderProcessTerminated(int browserId) override;
    void onBrowserClosed(int browserId) override;

signals:
    void loadError();
    void loadFinish();
    void renderProcessTerminated();
    void browserClose();

private:
    bool isAdopted(int browserId) const { return m_browserId != -1 && browserId == m_browserId; }

    int m_browserId = -1;
};

} // namespace tessel
