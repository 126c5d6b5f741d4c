/*
 * Keeps one function per page context and calls each with the new theme when the host's skin
 * changes. Subscribing stores the function and connects to the skin's signal; unsubscribing or
 * losing the context removes the entry. The signal stays connected after the last page leaves, and
 * the slot then returns at once.
 */
#include "KJSApiThemeHandler.h"

#include "ResultEnvelope.h"

#include "core/UiHelpers.h"
#include "jsapi/JsCallback.h"
#include "jsapi/KJSCallbackRef.h"

#include "host/base/HostApplication.h"
#include "host/js/HostJsonConvert.h"
#include "host/ui/HostSkin.h"

#include <vector>

namespace tessel {

KJSApiThemeHandler* KJSApiThemeHandler::instance()
{
    static KJSApiThemeHandler handler;
    return &handler;
}

KJSApiThemeHandler::KJSApiThemeHandler()
{
    // Registration makes the core report released contexts; the destructor must undo it, or the
    // core would keep a pointer to a dead object.
    HostJsCore::addContextObserver(this);
}

KJSApiThemeHandler::~KJSApiThemeHandler()
{
    HostJsCore::removeContextObserver(this);
}

void KJSApiThemeHandler::contextReleased(const HostJsCallContext& context)
{
    m_callbacks.erase(context);
}

void KJSApiThemeHandler::onThemeChange(const HostJsCallContext& context,
                                       const HostJsValue& function)
{
    // emplace leaves an existing entry alone, so without this erase a second subscription would
    // keep the old function.
    m_callbacks.erase(context);
    m_callbacks.emplace(context, function);
    HostApplication* application = HostApplication::instance();
    // The unique connection keeps later subscriptions from connecting again, which would call
    // every page several times per change. With no skin yet, the function is still stored and the
    // next subscription tries to connect.
    if (HostSkin* skin = application ? application->skin() : nullptr)
        connect(skin, SIGNAL(skinChanged()), this, SLOT(onSkinChanged()), Qt::UniqueConnection);
}

void KJSApiThemeHandler::offThemeChange(const HostJsCallContext& context)
{
    m_callbacks.erase(context);
}

bool KJSApiThemeHandler::isSubscribed(const HostJsCallContext& context) const
{
    return m_callbacks.count(context) > 0;
}

void KJSApiThemeHandler::onSkinChanged()
{
    if (m_callbacks.empty())
        return;
    const QVariantMap payload{{QStringLiteral("theme"), isDarkSkinActive()
                                                            ? QStringLiteral("dark")
                                                            : QStringLiteral("light")}};
    const QString text = HostJsonConvert::toJsonText(successEnvelope(payload));

    // A page's function may subscribe or unsubscribe pages while it runs: the loop walks the
    // contexts subscribed when the change came, skips those that left meanwhile, and holds its
    // own reference to each function for the length of the call.
    std::vector<HostJsCallContext> contexts;
    contexts.reserve(m_callbacks.size());
    for (const auto& entry : m_callbacks)
        contexts.push_back(entry.first);
    for (const HostJsCallContext& context : contexts) {
        // If the first page's function unsubscribes the second, this lookup fails and the second
        // is skipped. If it replaces the second's function, the new one runs. A page added during
        // the loop waits for the next change.
        const auto entry = m_callbacks.find(context);
        if (entry == m_callbacks.end())
            continue;
        // The holder is made anew for each call and not spent here, since a subscription has to
        // survive many changes.
        const KJSCallbackRef callback(context, entry->second);
        callPageFunction(callback, text);
    }
}

} // namespace tessel
