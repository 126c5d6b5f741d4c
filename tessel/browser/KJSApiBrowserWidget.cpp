/*
 * Connects a host browser view to the "Extension" browsers group and turns the host's callbacks
 * into Qt signals. Each callback first checks that the browser id is the one this widget has taken
 * on, then emits its signal, and then runs the base behaviour if the widget still exists.
 */
#include "KJSApiBrowserWidget.h"

#include "host/js/HostBrowsersGroup.h"
#include "jsapi/ExtensionFactory.h"

#include <QPointer>

namespace tessel {

KJSApiBrowserWidget::KJSApiBrowserWidget(QWidget* parent)
    : HostJsapiBrowserWidget(parent)
{
    HostBrowsersGroup* group = nullptr;
    createBrowsersGroup(QStringLiteral("Extension"), &group);
    setBrowsersGroup(group, -1);
    // Released only after setBrowsersGroup has received the pointer; the group may be null if its
    // creation failed.
    if (group)
        group->Release();
}

KJSApiBrowserWidget::~KJSApiBrowserWidget() = default;

void KJSApiBrowserWidget::loadUrl(const QString& url)
{
    setUrl(url);
    ensureBrowserView(false, 0);
}

// A listener may delete this widget from inside a signal; the base behaviour then has nothing
// left to act on.

void KJSApiBrowserWidget::onLoadFinished(int browserId)
{
    // The first finished load settles the id: with -1 stored, a finish from browser 7 stores 7,
    // and a later one from browser 9 is dropped without a signal. The other callbacks only compare
    // and store nothing.
    if (m_browserId == -1)
        m_browserId = browserId;
    else if (browserId != m_browserId)
        return;
    QPointer<KJSApiBrowserWidget> self(this);
    emit loadFinish();
    if (self)
        HostJsapiBrowserWidget::onLoadFinished(browserId);
}

void KJSApiBrowserWidget::onLoadError(int browserId, qint64 errorCode, int errorKind,
                                      const QString& description, const QString& failedUrl)
{
    if (!isAdopted(browserId))
        return;
    QPointer<KJSApiBrowserWidget> self(this);
    emit loadError();
    if (self)
        HostJsapiBrowserWidget::onLoadError(browserId, errorCode, errorKind, description,
                                            failedUrl);
}

void KJSApiBrowserWidget::onRenderProcessTerminated(int browserId)
{
    if (!isAdopted(browserId))
        return;
    // KBrowserPageStack answers this signal by tearing the widget down, but with deleteLater, so
    // the widget outlives the emit and the base handler still runs.
    QPointer<KJSApiBrowserWidget> self(this);
    emit renderProcessTerminated();
    if (self)
        HostJsapiBrowserWidget::onRenderProcessTerminated(browserId);
}

void KJSApiBrowserWidget::onBrowserClosed(int browserId)
{
    if (!isAdopted(browserId))
        return;
    QPointer<KJSApiBrowserWidget> self(this);
    emit browserClose();
    if (self)
        HostJsapiBrowserWidget::onBrowserClosed(browserId);
}

} // namespace tessel
