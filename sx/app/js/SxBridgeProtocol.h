#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The wire format between sx and its bridge scripts (bridge.js, the page side, and
// bridge-keeper.js, the isolated world), in one place. Requests and answers travel as compact
// JSON arrays; code on both sides reads and writes them only through the names here. Each script
// starts with a constants block that a test checks against constants(): keep them in step.
namespace SxBridgeProtocol {

// The first element of a request.
enum Operation
{
    Hello = 0, // [Hello]: the keeper opens its document
    Call = 1,  // [Call, extension, function, [arguments]]
};

// Positions in an answer: [status, hasValue, value, callbacks, released(, refusal)].
enum AnswerField
{
    AnswerStatus = 0,
    AnswerHasValue = 1,
    AnswerValue = 2,
    AnswerCallbacks = 3, // [[function number, [arguments]], ...] or 0
    AnswerReleased = 4,  // [function number, ...] or 0
    AnswerRefusal = 5,   // why a call was refused, for the page's console; only when refused
};

// Tags of the argument values JSON cannot carry as they are: a page function {"f": number}, a
// number JSON has no text for {"n": "NaN" | "Infinity" | "-Infinity"}, any other object {"o": 1}.
inline const QLatin1String kFunctionTag("f");
inline const QLatin1String kNumberTag("n");
inline const QLatin1String kObjectTag("o");

// Suffixes of the window events between the two scripts (after the page's channel name).
inline const QLatin1String kCallEvent("call");         // page side -> keeper: a request
inline const QLatin1String kAnswerEvent("answer");     // keeper -> page side: its answer
inline const QLatin1String kDescribeEvent("describe"); // page side -> keeper: which extensions?
inline const QLatin1String kReadyEvent("ready");       // keeper -> page side: the extensions
inline const QLatin1String kDeliverEvent("deliver");   // keeper -> page side: a later callback

// A call as the page side sends it.
struct CallRequest
{
    int extension = 0;
    qint32 function = 0;
    QJsonArray arguments;
};

// The answer to a call.
struct CallAnswer
{
    int status = 0;
    bool hasValue = false;
    QJsonValue value;
    QJsonArray callbacks; // [[function number, [arguments]], ...]
    QJsonArray released;  // function numbers the page may let go
    QString refusal;      // why the call was refused, when it was and the reason is the page's
};

// The keeper's hello answer: {"doc": number, "key": text, "ext": [{"name": ..., "fns": [[name,
// id], ...]}]}; the keeper passes the page side only {"ext": ...}.
struct Extension
{
    QString name;
    std::vector<std::pair<QString, qint32>> functions;
};

// The request array in a request text, or an empty array for a text longer than `maxLength`,
// that is no JSON array or in which an object repeats a member whose value is a container.
QJsonArray parseRequest(const QString& text, int maxLength);
// Which operation a request is, or -1 for a request that is none.
int operationOf(const QJsonArray& request);
// The call in `request`, or nothing when it is not a well-formed call (extension below
// `extensionCount`, function a 32-bit number, arguments an array).
std::optional<CallRequest> parseCall(const QJsonArray& request, int extensionCount);
QJsonArray formatCall(const CallRequest& call);
QString formatAnswer(const CallAnswer& answer);
// The answer of a refused request.
QString refusedAnswer();
QJsonObject formatHello(qint64 document, const QString& key,
                        const std::vector<Extension>& extensions);
// The text the keeper hands the page side for a later callback.
QString formatDelivery(qint64 function, const QJsonArray& arguments);

// Every name the scripts' constants blocks must carry, with its value as JavaScript source.
std::vector<std::pair<QString, QString>> constants();

} // namespace SxBridgeProtocol
