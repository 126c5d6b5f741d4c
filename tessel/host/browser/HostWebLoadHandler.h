#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QString>
#include <QtGlobal>

// What a browser view reports to the widget that shows it. Every notification names the view
// (its browser id), because a host may report for more than one view through one handler.
class SXSDK_EXPORT HostWebLoadHandler
{
public:
    virtual ~HostWebLoadHandler();

    virtual void onLoadFinished(int browserId) = 0;
    // `errorCode` and `errorKind` are the browser's own codes; the texts describe the failure
    // and name the URL that failed.
    virtual void onLoadError(int browserId, qint64 errorCode, int errorKind,
                             const QString& description, const QString& failedUrl) = 0;
    virtual void onRenderProcessTerminated(int browserId) = 0;
    virtual void onBrowserClosed(int browserId) = 0;
    virtual void onBrowserCreated(int browserId) = 0;
    virtual void onTitleChanged(int browserId, const QString& title) = 0;
    // A page asks for a new window; answering false refuses it (popups disabled).
    virtual bool onPopupRequested(int browserId, const QString& url) = 0;

    // True after the last load of the handler's view finished and nothing ended it since.
    virtual bool isWebLoadFinished() const = 0;
};
