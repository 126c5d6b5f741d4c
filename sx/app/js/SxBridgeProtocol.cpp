/*
 * Turns the bridge's JSON texts into checked requests, and answers, hellos and deliveries back
 * into JSON. A request text goes through parseRequest(), then operationOf() or parseCall(), and a
 * malformed one ends as an empty array, -1 or nullopt rather than as an error to handle. The
 * functions keep no state between calls. Positions in the arrays carry the meaning, so a field
 * that is absent is written as a placeholder instead of being left out.
 */
#include "SxBridgeProtocol.h"

#include "SxJsonText.h"

#include "host/js/HostJsTypes.h"
#include "host/js/HostJsonConvert.h"

#include <QJsonDocument>

namespace SxBridgeProtocol {

namespace {

// `limit` is exclusive: with 3 extensions 0 to 2 pass, while 3, -1 and the text "1" fail. The
// range is tested before the cast to qint64, which would be undefined for a huge double; the cast
// then catches fractions, as 2.5 becomes 2 and no longer matches.
bool isIndex(const QJsonValue& value, double limit)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number < limit && number == double(qint64(number));
}

void appendListOrZero(QString* out, const QJsonArray& list)
{
    if (list.isEmpty())
        out->append(QLatin1Char('0'));
    else
        SxJsonText::append(out, list);
}

// Nothing is escaped, so `text` must hold no quote, backslash or line break.
QString quoted(const QLatin1String& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QJsonArray parseRequest(const QString& text, int maxLength)
{
    // The length counts UTF-16 units and is checked first, so an overlong text costs no conversion
    // or parsing.
    if (text.size() > maxLength)
        return {};
    const QByteArray json = text.toUtf8();
    // Qt 5.15's parser leaks the earlier value of such a member: a page repeating one in every
    // call would grow the host without end. The page's bridge never sends one.
    if (HostJsonConvert::repeatsContainerMember(json))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // array() is empty for a document that holds an object, so that case looks like a parse error
    // to the caller.
    return error.error == QJsonParseError::NoError ? document.array() : QJsonArray();
}

// at(0) of an empty array is Undefined and equals neither operation, so a failed parse gives -1. A
// hello must stand alone in its array; the shape of a call is left to parseCall().
int operationOf(const QJsonArray& request)
{
    const QJsonValue operation = request.at(0);
    if (operation == QJsonValue(Hello) && request.size() == 1)
        return Hello;
    if (operation == QJsonValue(Call))
        return Call;
    return -1;
}

std::optional<CallRequest> parseCall(const QJsonArray& request, int extensionCount)
{
    if (operationOf(request) != Call || request.size() != 4 ||
        !isIndex(request.at(1), double(extensionCount)) || !isIndex(request.at(2), 2147483647.0) ||
        !request.at(3).isArray())
        return std::nullopt;
    return CallRequest{int(request.at(1).toDouble()), qint32(request.at(2).toDouble()),
                       request.at(3).toArray()};
}

QJsonArray formatCall(const CallRequest& call)
{
    return QJsonArray{Call, call.extension, call.function, call.arguments};
}

// Builds the text in the order of AnswerField. Status 0 with no value and empty lists gives
// [0,0,null,0,0]; the value 5 makes it [0,1,5,0,0]. A refusal adds a sixth element, so the first
// five keep their positions either way.
QString formatAnswer(const CallAnswer& answer)
{
    QString reply;
    reply.reserve(32);
    reply.append(QLatin1Char('['));
    reply.append(QString::number(answer.status));
    reply.append(answer.hasValue ? QLatin1String(",1,") : QLatin1String(",0,null"));
    if (answer.hasValue)
        SxJsonText::append(&reply, answer.value);
    reply.append(QLatin1Char(','));
    appendListOrZero(&reply, answer.callbacks);
    reply.append(QLatin1Char(','));
    appendListOrZero(&reply, answer.released);
    if (!answer.refusal.isEmpty()) {
        reply.append(QLatin1Char(','));
        SxJsonText::append(&reply, answer.refusal);
    }
    reply.append(QLatin1Char(']'));
    return reply;
}

QString refusedAnswer()
{
    CallAnswer refused;
    refused.status = HostJsCallRefused;
    return formatAnswer(refused);
}

QJsonObject formatHello(qint64 document, const QString& key,
                        const std::vector<Extension>& extensions)
{
    QJsonArray list;
    for (const Extension& extension : extensions) {
        QJsonArray functions;
        for (const auto& [name, id] : extension.functions)
            functions.append(QJsonArray{name, id});
        list.append(QJsonObject{{QStringLiteral("name"), extension.name},
                                {QStringLiteral("fns"), functions}});
    }
    // JSON numbers are doubles here, which hold a document number exactly up to 2^53.
    QJsonObject hello{{QStringLiteral("doc"), double(document)}, {QStringLiteral("ext"), list}};
    if (!key.isEmpty())
        hello.insert(QStringLiteral("key"), key);
    return hello;
}

// Function 7 called with the text "a" travels as [7,["a"]].
QString formatDelivery(qint64 function, const QJsonArray& arguments)
{
    QString text;
    SxJsonText::append(&text, QJsonArray{double(function), arguments});
    return text;
}

// Numbers go out bare and texts in single quotes, so each value can be compared with the scripts'
// source as it stands.
std::vector<std::pair<QString, QString>> constants()
{
    return {
        {QStringLiteral("OP_HELLO"), QString::number(Hello)},
        {QStringLiteral("OP_CALL"), QString::number(Call)},
        {QStringLiteral("ANSWER_STATUS"), QString::number(AnswerStatus)},
        {QStringLiteral("ANSWER_HAS_VALUE"), QString::number(AnswerHasValue)},
        {QStringLiteral("ANSWER_VALUE"), QString::number(AnswerValue)},
        {QStringLiteral("ANSWER_CALLBACKS"), QString::number(AnswerCallbacks)},
        {QStringLiteral("ANSWER_RELEASED"), QString::number(AnswerReleased)},
        {QStringLiteral("ANSWER_REFUSAL"), QString::number(AnswerRefusal)},
        {QStringLiteral("STATUS_REFUSED"), QString::number(HostJsCallRefused)},
        {QStringLiteral("TAG_FUNCTION"), quoted(kFunctionTag)},
        {QStringLiteral("TAG_NUMBER"), quoted(kNumberTag)},
        {QStringLiteral("TAG_OBJECT"), quoted(kObjectTag)},
        {QStringLiteral("EVENT_CALL"), quoted(kCallEvent)},
        {QStringLiteral("EVENT_ANSWER"), quoted(kAnswerEvent)},
        {QStringLiteral("EVENT_DESCRIBE"), quoted(kDescribeEvent)},
        {QStringLiteral("EVENT_READY"), quoted(kReadyEvent)},
        {QStringLiteral("EVENT_DELIVER"), quoted(kDeliverEvent)},
    };
}

} // namespace SxBridgeProtocol
