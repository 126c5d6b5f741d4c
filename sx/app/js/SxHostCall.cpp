#include "SxHostCall.h"

#include "SxJsCore.h"
#include "SxPageContext.h"

#include "host/js/HostJsTypes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSxHostCall, "sx.hostcall", QtInfoMsg)

namespace {

// The request a page would send for `function` of `extension`; none when the context has no such
// function (not in the group, or the policy kept it from this URL).
std::optional<SxBridgeProtocol::CallRequest> requestFor(const SxPageContext& context,
                                                        const QString& extension,
                                                        const QString& function,
                                                        const QJsonArray& arguments)
{
    const std::vector<SxBridgeProtocol::Extension> extensions = context.describe();
    for (std::size_t index = 0; index < extensions.size(); ++index) {
        if (extensions[index].name != extension)
            continue;
        for (const auto& [name, id] : extensions[index].functions) {
            if (name == function)
                return SxBridgeProtocol::CallRequest{int(index), id, arguments};
        }
    }
    return std::nullopt;
}

} // namespace

bool SxHostCall::call(SxJsCore& core, const HostBrowsersGroup* group, const QUrl& pageUrl,
                      const QString& extension, const QString& function,
                      const QJsonArray& arguments)
{
    // No page behind the context (view 0, document 0, no runner): callbacks delivered later have
    // nowhere to go, and the pages' and documents' numbers stay as they were.
    const auto context =
        std::make_shared<SxPageContext>(HostJsCallContext{0, 0}, QString(), nullptr);
    if (group) {
        for (const SxExtensionApiMgr::Extension& each : core.extensions().extensionsFor(group))
            context->addExtension(each.first, each.second, pageUrl);
    }
    const std::optional<SxBridgeProtocol::CallRequest> request =
        requestFor(*context, extension, function, arguments);
    const QString name = extension + QLatin1Char('.') + function;
    if (!request) {
        qCInfo(lcSxHostCall).noquote() << name << "was not called: not given to" << pageUrl;
        return false;
    }
    const bool handled = context->call(*request).status == HostJsCallHandled;
    context->close();
    if (!handled)
        qCInfo(lcSxHostCall).noquote() << name << "refused the host's call";
    return handled;
}
