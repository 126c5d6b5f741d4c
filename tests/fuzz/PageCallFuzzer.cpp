// A page's request text to its answer: the text a bridge prompt carries, parsed and refused as
// sx's web page does, then run by a page context of sx's JS core with the add-in's "Extension"
// object (every function of the table), on a host without windows of its own.

#include "FuzzPageHost.h"
#include "FuzzSupport.h"

#include "js/SxJsMarshal.h"
#include "js/SxPageContext.h"
#include "js/SxWebPage.h"

#include "jsapi/ExtensionFactory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

namespace {

fuzzsupport::PageHost* host = nullptr;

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
    host = new fuzzsupport::PageHost;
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
