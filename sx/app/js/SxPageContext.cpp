#include "SxPageContext.h"

#include "SxJsMarshal.h"
#include "SxPageFunction.h"

#include "host/HostJsCore.h"
#include "host/HostJsExtensionObject.h"

#include <QJsonDocument>
#include <QJsonObject>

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

bool isIndex(const QJsonValue& value, double limit)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number < limit && number == double(qint64(number));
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

QJsonObject SxPageContext::describe() const
{
    QJsonArray extensions;
    for (const Extension& extension : m_extensions) {
        QJsonArray functions;
        for (const HostJsFunctionEntry& entry : extension.functions) {
            if (entry.kind == HostJsFunctionKind)
                functions.append(QJsonArray{QString::fromStdU16String(entry.name), entry.id});
        }
        extensions.append(QJsonObject{{QStringLiteral("name"), extension.name},
                                      {QStringLiteral("fns"), functions}});
    }
    return QJsonObject{{QStringLiteral("doc"), double(m_id.second)},
                       {QStringLiteral("ext"), extensions}};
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
        function = new SxPageFunction(shared_from_this(), functionId);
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

void SxPageContext::functionReleased(qint64 functionId, SxPageFunction* function)
{
    auto found = m_functions.find(functionId);
    if (found == m_functions.end() || found->second != function)
        return;
    m_functions.erase(found);
    if (!m_closed)
        m_released.append(double(functionId));
}

void SxPageContext::finishCall(void* finishArg, const HostJsValue* result)
{
    auto* frame = static_cast<CallFrame*>(finishArg);
    if (!frame || frame->finished)
        return;
    frame->finished = true;
    if (result)
        frame->hasValue = SxJsMarshal::toJson(*result, &frame->value);
}

QString SxPageContext::call(const QJsonArray& request)
{
    CallFrame frame;
    if (m_closed || request.size() != 4 || !isIndex(request.at(1), double(m_extensions.size())) ||
        !isIndex(request.at(2), 2147483647.0) || !request.at(3).isArray())
        return answer(HostJsCallRefused, frame);
    // Keeps the context alive while native code runs: the page may go during the call.
    std::shared_ptr<SxPageContext> self = shared_from_this();
    Extension& extension = m_extensions[std::size_t(request.at(1).toDouble())];
    const auto found = extension.byId.find(std::int32_t(request.at(2).toDouble()));
    const QJsonArray sent = request.at(3).toArray();
    if (found == extension.byId.end() || sent.size() > kMaxArguments)
        return answer(HostJsCallRefused, frame);
    const HostJsFunctionEntry& entry = extension.functions[found->second];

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
    return answer(status, frame);
}

QString SxPageContext::answer(int status, const CallFrame& frame)
{
    QString reply;
    reply.reserve(32);
    reply.append(QLatin1Char('['));
    reply.append(QString::number(status));
    reply.append(frame.hasValue ? QLatin1String(",1,") : QLatin1String(",0,null"));
    if (frame.hasValue)
        SxJsMarshal::appendJson(&reply, frame.value);
    reply.append(QLatin1Char(','));
    if (frame.callbacks.isEmpty())
        reply.append(QLatin1Char('0'));
    else
        SxJsMarshal::appendJson(&reply, frame.callbacks);
    reply.append(QLatin1Char(','));
    if (m_released.isEmpty()) {
        reply.append(QLatin1Char('0'));
    } else {
        SxJsMarshal::appendJson(&reply, m_released);
        m_released = QJsonArray();
    }
    reply.append(QLatin1Char(']'));
    return reply;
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
    QString delivery;
    SxJsMarshal::appendJson(&delivery, QJsonArray{double(function.functionId()), values});
    m_runner(QStringLiteral("typeof window.%1==='function'&&window.%1(%2,%3);")
                 .arg(m_deliverName, QString::number(m_id.second),
                      SxJsMarshal::scriptLiteral(delivery)));
    return S_OK;
}
