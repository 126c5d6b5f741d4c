/*
 * Carries a page's call to the extension object and brings the native result back as JSON. A call
 * looks up the function by name, converts each argument to its declared type and invokes the
 * object, handing along a JSON value for the core to fill in. It works only while a page context
 * is open, so beginPageContext must run first.
 */
#include "ExampleBridge.h"

#include <host/js/HostJsCore.h>
#include <host/js/HostJsExtensionObject.h>
#include <host/js/HostJsValue.h>

#include <QJsonValue>
#include <QVariant>

#include <vector>

namespace {

constexpr int kUnknownFunction = -1;

bool isFunctionArgument(const VARIANT& declared)
{
    // Both parts must match: VT_UNKNOWN without the marker falls to the default case of
    // toArgument.
    return declared.vt == VT_UNKNOWN && declared.wReserved2 == HostJsFunctionArgMarker;
}

// The module reads each argument in its declared type. This bridge makes no page functions, so
// a callback argument arrives as null and the module does its work without calling back.
HostJsValue toArgument(const QJsonValue& value, const VARIANT& declared)
{
    HostJsValue argument;
    if (isFunctionArgument(declared)) {
        argument.variant().vt = VT_NULL;
        return argument;
    }
    switch (declared.vt) {
    case VT_BSTR:
        return HostJsValue::fromString(value.toVariant().toString());
    case VT_BOOL:
        return HostJsValue::fromBool(value.toVariant().toBool());
    case VT_INT:
        argument.variant().vt = VT_INT;
        argument.variant().intVal = value.toVariant().toInt();
        return argument;
    // For any other declared type the page's value is dropped and a default-constructed one is
    // passed.
    default:
        return argument;
    }
}

// As many values as the page passed: the module refuses a call with the wrong count.
std::vector<HostJsValue> toArguments(const QJsonArray& arguments, const HostJsFunctionEntry& entry)
{
    std::vector<HostJsValue> values;
    values.reserve(std::size_t(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i) {
        // Extra arguments have no declared type. With two declared and three passed, the third
        // becomes an empty value and the list still counts three.
        if (std::size_t(i) < entry.argumentTypes.size())
            values.push_back(toArgument(arguments.at(i), entry.argumentTypes[std::size_t(i)]));
        else
            values.emplace_back();
    }
    return values;
}

} // namespace

// The extension pointer is kept without AddRef, so the object must stay alive for as long as calls
// are made.
ExampleBridge::ExampleBridge(HostJsExtensionObject* extension,
                             std::map<QString, HostJsFunctionEntry> functions, QObject* parent)
    : QObject(parent)
    , m_extension(extension)
    , m_functions(std::move(functions))
{}

ExampleBridge::~ExampleBridge()
{
    endPageContext();
}

QStringList ExampleBridge::functions() const
{
    QStringList names;
    for (const auto& function : m_functions)
        names << function.first;
    return names;
}

QJsonObject ExampleBridge::call(const QString& name, const QJsonArray& arguments)
{
    const auto found = m_functions.find(name);
    // An unknown name and a closed page context give the same reply: status -1 and no result.
    if (found == m_functions.end() || m_context.isNull())
        return {{QStringLiteral("status"), kUnknownFunction}};
    std::vector<HostJsValue> values = toArguments(arguments, found->second);
    // The list only points into the vector, which must stay unchanged until invoke returns.
    HostJsArgList list{std::uint32_t(values.size()), values.data()};
    HostJsValue result;
    QJsonValue answer(QJsonValue::Undefined); // the core's finish fills it in
    const std::int32_t status =
        m_extension->invoke(&m_context, found->second.id, &list, &result, &answer, nullptr);
    QJsonObject reply{{QStringLiteral("status"), status}};
    if (!answer.isUndefined())
        reply.insert(QStringLiteral("result"), answer);
    return reply;
}

void ExampleBridge::beginPageContext()
{
    // Ends the old context before its id is overwritten, or its release would never be announced.
    endPageContext();
    m_context = HostJsCallContext{m_nextContext++, 0};
}

void ExampleBridge::endPageContext()
{
    if (m_context.isNull())
        return;
    // Announced before the reset, which wipes the id; the null check then keeps a second call from
    // announcing it again.
    HostJsCore::notifyContextReleased(m_context);
    m_context = HostJsCallContext{};
}
