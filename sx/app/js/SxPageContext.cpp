#include "SxPageContext.h"

#include "SxJsMarshal.h"
#include "SxJsonText.h"
#include "SxPageFunction.h"

#include "host/js/HostJsCore.h"
#include "host/js/HostJsExtensionObject.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <utility>

namespace {

class BindingCollector final : public HostJsBindingTarget
{
public:
    void bindFunction(const HostJsFunctionEntry& entry) override { entries.push_back(entry); }
    std::vector<HostJsFunctionEntry> entries;
};

QJsonArray argumentsToJson(const std::vector<HostJsValue>& arguments)
{
    QJsonArray list;
    for (const HostJsValue& argument : arguments) {
        QJsonValue value;
        list.append(SxJsMarshal::toJson(argument, &value) ? value : QJsonValue());
    }
    return list;
}

// What the page's console is told of a call the function refused: its declared arguments are
// what it expects; with the right count, the function turned the values down (an empty settings
// key, say) and the host's log says why.
QString refusalReason(int declared, int given)
{
    if (given != declared)
        return QStringLiteral("refused: expects %1 argument%2, got %3")
            .arg(declared)
            .arg(declared == 1 ? QString() : QStringLiteral("s"))
            .arg(given);
    return QStringLiteral(
        "refused: the function turned its arguments down (the host's log says why)");
}

} // namespace

SxPageContext::SxPageContext(const HostJsCallContext& id, const QString& deliverName,
                             ScriptRunner runner)
    : m_id(id)
    , m_deliverName(deliverName)
    , m_runner(std::move(runner))
{}

SxPageContext::~SxPageContext()
{
    // A call holds its context: the frame it points at is never left behind.
    Q_ASSERT(!m_activeCall);
    close();
}

void SxPageContext::close()
{
    const bool wasOpen = !m_closed;
    m_closed = true;
    m_runner = nullptr;
    // Modules drop what they keep for the page (its functions) once, before its objects go.
    if (wasOpen)
        HostJsCore::notifyContextReleased(m_id);
    std::vector<Extension> extensions;
    extensions.swap(m_extensions);
    for (Extension& extension : extensions) {
        if (extension.object)
            extension.object->Release();
    }
}

bool SxPageContext::addExtension(const QString& name, HostExtensionFactory factory,
                                 const QUrl& pageUrl)
{
    if (m_closed || !factory)
        return false;
    HostJsExtensionObject* object = nullptr;
    factory(&object, this);
    if (!object)
        return false;
    BindingCollector collector;
    HostJsDefineSource source{pageUrl};
    object->define(&source, &collector);
    Extension extension;
    extension.name = name;
    extension.object = object;
    extension.functions = std::move(collector.entries);
    for (std::size_t i = 0; i < extension.functions.size(); ++i)
        extension.byId.emplace(extension.functions[i].id, i);
    m_extensions.push_back(std::move(extension));
    return true;
}

std::vector<SxBridgeProtocol::Extension> SxPageContext::describe() const
{
    std::vector<SxBridgeProtocol::Extension> extensions;
    for (const Extension& extension : m_extensions) {
        SxBridgeProtocol::Extension described{extension.name, {}};
        for (const HostJsFunctionEntry& entry : extension.functions) {
            if (entry.kind == HostJsFunctionKind)
                described.functions.emplace_back(QString::fromStdU16String(entry.name), entry.id);
        }
        extensions.push_back(std::move(described));
    }
    return extensions;
}

HostJsValue SxPageContext::functionValue(qint64 functionId)
{
    HostJsValue value;
    auto found = m_functions.find(functionId);
    SxPageFunction* function = found == m_functions.end() ? nullptr : found->second;
    const bool created = !function;
    if (created) {
        if (m_functions.size() >= kMaxLiveFunctions) {
            value.variant().vt = VT_NULL;
            return value;
        }
        function = new SxPageFunction(shared_from_this(), functionId,
                                      [](SxPageContext& context, SxPageFunction* released) {
                                          context.functionReleased(released);
                                      });
        m_functions.emplace(functionId, function);
        // The page may still have this number in a release list it has not received.
        for (int i = m_released.size() - 1; i >= 0; --i) {
            if (qint64(m_released.at(i).toDouble()) == functionId)
                m_released.removeAt(i);
        }
    }
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_UNKNOWN;
    variant.wReserved2 = HostJsFunctionArgMarker;
    variant.punkVal = function;
    value = variant; // takes its own reference
    if (created)
        function->Release();
    return value;
}

void SxPageContext::functionReleased(SxPageFunction* function)
{
    const qint64 functionId = function->functionId();
    auto found = m_functions.find(functionId);
    // Each function is released once, by its last reference, and is the one the map holds.
    Q_ASSERT(found != m_functions.end() && found->second == function);
    if (found == m_functions.end() || found->second != function)
        return;
    m_functions.erase(found);
    if (!m_closed)
        m_released.append(double(functionId));
}

void SxPageContext::finishCall(void* finishArg, const HostJsValue* result)
{
    auto* frame = static_cast<CallFrame*>(finishArg);
    // The registrar finishes each call of a page context once, while the call runs.
    Q_ASSERT(frame && !frame->finished);
    if (!frame || frame->finished)
        return;
    frame->finished = true;
    if (result)
        frame->hasValue = SxJsMarshal::toJson(*result, &frame->value);
}

SxBridgeProtocol::CallAnswer SxPageContext::call(const SxBridgeProtocol::CallRequest& request)
{
    SxBridgeProtocol::CallAnswer done = run(request);
    releaseUnheld(request.arguments, &done.released);
    return done;
}

void SxPageContext::releaseUnheld(const QJsonArray& sent, QJsonArray* released) const
{
    // A function sent where none is taken, or with a call refused before it ran, has no native
    // holder whose release would tell the page.
    QSet<qint64> listed;
    for (const QJsonValue& number : *released)
        listed.insert(qint64(number.toDouble()));
    for (const QJsonValue& argument : sent) {
        const qint64 id = SxJsMarshal::functionId(argument);
        if (id > 0 && m_functions.find(id) == m_functions.end() && !listed.contains(id)) {
            listed.insert(id);
            released->append(double(id));
        }
    }
}

SxBridgeProtocol::CallAnswer SxPageContext::run(const SxBridgeProtocol::CallRequest& request)
{
    CallFrame frame;
    // A page lets go of a context before it closes it, so no request reaches a closed one.
    Q_ASSERT(!m_closed);
    if (m_closed || request.extension < 0 || request.extension >= extensionCount())
        return answer(HostJsCallRefused, frame);
    // Keeps the context alive while native code runs: the page may go during the call.
    std::shared_ptr<SxPageContext> self = shared_from_this();
    Extension& extension = m_extensions[std::size_t(request.extension)];
    const auto found = extension.byId.find(request.function);
    if (found == extension.byId.end())
        return answer(HostJsCallRefused, frame);
    const HostJsFunctionEntry& entry = extension.functions[found->second];
    const QJsonArray& sent = request.arguments;
    if (sent.size() > kMaxArguments) {
        SxBridgeProtocol::CallAnswer refused = answer(HostJsCallRefused, frame);
        refused.refusal = QStringLiteral("refused: %1 arguments, more than the %2 a call may pass")
                              .arg(sent.size())
                              .arg(kMaxArguments);
        return refused;
    }

    // The page may close the context during the call, and its extensions' tables with it.
    const int declared = int(entry.argumentTypes.size());
    HostJsExtensionObject* object = extension.object;
    object->AddRef();
    std::int32_t status = 0;
    {
        const SxJsMarshal::FunctionMaker makeFunction = [this](qint64 id) {
            return functionValue(id);
        };
        std::vector<HostJsValue> arguments;
        arguments.reserve(std::size_t(sent.size()));
        for (int i = 0; i < sent.size(); ++i) {
            arguments.push_back(std::size_t(i) < entry.argumentTypes.size()
                                    ? SxJsMarshal::toArgument(sent.at(i),
                                                              entry.argumentTypes[std::size_t(i)],
                                                              makeFunction)
                                    : SxJsMarshal::toUndeclaredArgument(sent.at(i), makeFunction));
        }
        HostJsArgList list;
        list.count = std::uint32_t(arguments.size());
        list.items = arguments.empty() ? nullptr : arguments.data();
        HostJsValue result;
        HostJsCallContext context = m_id;
        CallFrame* outer = m_activeCall;
        m_activeCall = &frame;
        status = object->invoke(&context, entry.id, &list, &result, &frame, nullptr);
        m_activeCall = outer;
        // Arguments go before the answer is built, so one-shot functions are released in it.
    }
    object->Release();
    SxBridgeProtocol::CallAnswer done = answer(status, frame);
    if (status == HostJsCallRefused)
        done.refusal = refusalReason(declared, sent.size());
    return done;
}

SxBridgeProtocol::CallAnswer SxPageContext::answer(int status, CallFrame& frame)
{
    SxBridgeProtocol::CallAnswer answer;
    answer.status = status;
    answer.hasValue = frame.hasValue;
    answer.value = std::move(frame.value);
    answer.callbacks = std::move(frame.callbacks);
    answer.released = std::move(m_released);
    m_released = QJsonArray();
    return answer;
}

HRESULT SxPageContext::deliver(const SxPageFunction& function,
                               const std::vector<HostJsValue>& arguments)
{
    if (m_closed)
        return S_FALSE;
    const QJsonArray values = argumentsToJson(arguments);
    if (m_activeCall) {
        m_activeCall->callbacks.append(QJsonArray{double(function.functionId()), values});
        return S_OK;
    }
    if (!m_runner)
        return S_FALSE;
    // The keeper checks the number, so a delivery that arrives after a navigation is dropped; it
    // hands the page side a text, the one kind of value that crosses between the two worlds.
    const QString delivery = SxBridgeProtocol::formatDelivery(function.functionId(), values);
    m_runner(
        QStringLiteral("typeof window.%1==='function'&&window.%1(%2,%3);")
            .arg(m_deliverName, QString::number(m_id.second), SxJsonText::scriptLiteral(delivery)));
    return S_OK;
}
