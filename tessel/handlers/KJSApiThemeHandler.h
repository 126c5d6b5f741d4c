#pragma once

#include "host/js/HostJsCore.h"
#include "host/js/HostJsValue.h"

#include <QObject>

#include <map>

namespace tessel {

// Pages' subscriptions to the host's light and dark theme: one function per page context,
// called with {"code": 0, "data": {"theme": ...}} on every skin change, in ascending context
// order. A page context that goes away takes its subscription with it.
class KJSApiThemeHandler : public QObject, private HostJsContextObserver
{
    Q_OBJECT

public:
    static KJSApiThemeHandler* instance();

    // Replaces the page's subscription; a null function is kept but never called.
    void onThemeChange(const HostJsCallContext& context, const HostJsValue& function);
    void offThemeChange(const HostJsCallContext& context);

    bool isSubscribed(const HostJsCallContext& context) const;

private slots:
    void onSkinChanged();

private:
    KJSApiThemeHandler();
    ~KJSApiThemeHandler() override;

    void contextReleased(const HostJsCallContext& context) override;

    std::map<HostJsCallContext, HostJsValue> m_callbacks;
};

} // namespace tessel
