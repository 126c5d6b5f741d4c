// A page's request text to its answer: the text a bridge prompt carries, parsed and refused as
// sx's web page does, then run by a page context of sx's JS core with the add-in's "Extension"
// object (every function of the table), on a host without windows of its own.

#include "FuzzSupport.h"

#include "js/SxJsCore.h"
#include "js/SxJsMarshal.h"
#include "js/SxPageContext.h"
#include "js/SxWebPage.h"

#include "jsapi/ExtensionFactory.h"

#include "host/base/HostApplication.h"
#include "host/base/HostRegistry.h"
#include "host/base/HostRuntime.h"
#include "host/base/HostUsageEvents.h"
#include "host/browser/HostUrlCheck.h"
#include "host/ui/HostSkin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class SkinApplication final : public HostApplication
{
public:
    HostSkin* skin() override { return &skinObject; }
    HostSkin skinObject;
};

// Nothing a page asks to open reaches the system.
class ClosedUrlCheck final : public HostUrlCheck
{
public:
    bool mayOpen(const QUrl&) const override { return false; }
};

class DroppedUsageEvents final : public HostUsageEvents
{
public:
    void postGeneralEvent(const QString&, const QHash<QString, QString>&, int, int, int,
                          bool) override
    {}
};

struct Host
{
    Host()
        : registry(settingsFolder.path())
    {
        HostRuntime::install(&runtime);
        HostApplication::install(&application);
        HostUrlCheck::install(&urlCheck);
        HostUsageEvents::install(&usageEvents);
        HostRegistry::install(&registry);
        core.install();
    }

    HostRuntime runtime;
    SkinApplication application;
    ClosedUrlCheck urlCheck;
    DroppedUsageEvents usageEvents;
    QTemporaryDir settingsFolder;
    HostRegistry registry;
    SxJsCore core;
};

Host* host = nullptr; // made once, lives as long as the process

// Each page function the call sent is still held by native code or let go in the answer: the
// page's table of functions never keeps one that nothing will call.
void requireSentFunctionsHeldOrReleased(const SxPageContext& context,
                                        const SxBridgeProtocol::CallRequest& call,
                                        const SxBridgeProtocol::CallAnswer& answer)
{
    QSet<qint64> sent;
    for (const QJsonValue& argument : call.arguments) {
        const qint64 id = SxJsMarshal::functionId(argument);
        if (id > 0)
            sent.insert(id);
    }
    QSet<qint64> released;
    for (const QJsonValue& id : answer.released)
        released.insert(qint64(id.toDouble()));
    fuzzsupport::require(std::size_t(sent.subtract(released).size()) <= context.liveFunctionCount(),
                         "a sent function neither held nor released");
}

// As SxWebPage::answerRequest: the size bound, the request's parse, the call, the answer.
QString answer(SxPageContext& context, const QString& request)
{
    const std::optional<SxBridgeProtocol::CallRequest> call = SxBridgeProtocol::parseCall(
        SxBridgeProtocol::parseRequest(request, SxWebPage::kMaxRequestLength),
        context.extensionCount());
    if (!call)
        return QString();
    const SxBridgeProtocol::CallAnswer answered = context.call(*call);
    requireSentFunctionsHeldOrReleased(context, *call, answered);
    return SxBridgeProtocol::formatAnswer(answered);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    host = new Host;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<SxPageContext> context = host->core.createContext(
        1, nullptr, QUrl(), QStringLiteral("__sxDeliver"), [](const QString&) {});
    context->addExtension(QStringLiteral("Extension"), &tessel::extensionFactory, QUrl());
    const QString reply = answer(*context, fuzzsupport::textOf(data, size));
    if (!reply.isEmpty()) {
        const QJsonArray parsed = QJsonDocument::fromJson(reply.toUtf8()).array();
        const bool refusal = parsed.size() == 6 && parsed.at(0) == QJsonValue(HostJsCallRefused) &&
                             parsed.at(5).isString();
        fuzzsupport::require(parsed.size() == 5 || refusal,
                             "an answer is [status, hasValue, value, callbacks, released] and a "
                             "refusal may add its reason");
    }
    context->close();
    context.reset();
    fuzzsupport::endInput();
    return 0;
}
