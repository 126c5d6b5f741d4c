// The bridge's wire format: which request texts are calls, the answers' text, and the constants
// blocks of both bridge scripts, which must name what the C++ side names.

#include "js/SxBridgeProtocol.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace SxBridgeProtocol;

TEST(SxBridgeProtocol, AWellFormedCallParsesAndFormatsBack)
{
    // The order on the wire is operation, extension, function, arguments.
    const QJsonArray request{Call, 1, 7, QJsonArray{QStringLiteral("a"), 2}};
    // The 2 bounds the extension number: 0 and 1 pass, and the next test has 2 refused.
    const std::optional<CallRequest> call = parseCall(request, 2);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->extension, 1);
    EXPECT_EQ(call->function, 7);
    EXPECT_EQ(call->arguments, (QJsonArray{QStringLiteral("a"), 2}));
    EXPECT_EQ(formatCall(*call), request);
    EXPECT_EQ(operationOf(QJsonArray{Hello}), Hello);
}

TEST(SxBridgeProtocol, RequestsNoPageShouldSendAreNoCalls)
{
    // The cases break one element at a time: an extension number outside 0 to 1, a function number
    // that is fractional, huge, negative or a text, arguments that are an object or absent, and an
    // operation that is not a call. Converting 1e300 to an int is undefined in C++, so it has to
    // be turned down while still a double.
    for (const QJsonArray& request :
         {QJsonArray{Call, 2, 0, QJsonArray()}, QJsonArray{Call, 0, 0.5, QJsonArray()},
          QJsonArray{Call, 0, 1e300, QJsonArray()}, QJsonArray{Call, 0, -1, QJsonArray()},
          QJsonArray{Call, 0, 0, QJsonObject()}, QJsonArray{Call, -1, 0, QJsonArray()},
          QJsonArray{Call, 0, 0}, QJsonArray{Call, 0, QStringLiteral("0"), QJsonArray()},
          QJsonArray{Hello, 0, 0, QJsonArray()}, QJsonArray{2, 0, 0, QJsonArray()}, QJsonArray{}})
        EXPECT_FALSE(parseCall(request, 2)) << QJsonDocument(request).toJson().constData();
    // -1 stands for no operation; a hello has to be an array of exactly one number.
    EXPECT_EQ(operationOf(QJsonArray{Hello, 1}), -1) << "a hello carries nothing";
    EXPECT_EQ(operationOf(QJsonArray{QStringLiteral("0")}), -1);
}

// Qt 5.15's parser leaks the first value of a repeated member when it is an array or object.
TEST(SxBridgeProtocol, ARequestRepeatingAContainerMemberIsNoRequest)
{
    // The size tells the outcome: 0 is a refused text, 4 a whole request. A repeated name is
    // refused when its first value is a container; a plain first value, or containers under
    // different names, pass.
    const struct
    {
        const char* text;
        int size;
    } cases[] = {
        {R"([1,0,0,[{"a":[1],"a":[2]}]])", 0},
        {R"([1,0,0,[{"a":{},"a":1}]])", 0},
        {R"([1,0,0,[{"a":1,"a":[2]}]])", 4},
        {R"([1,0,0,[{"a":[1],"b":[2]}]])", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRequest(QString::fromUtf8(c.text), 1024).size(), c.size) << c.text;
}

TEST(SxBridgeProtocol, AnswersKeepTheirShapeAndEmptyListsAreZero)
{
    CallAnswer answer;
    // The elements are status, value flag, value, callbacks and released callbacks. Empty lists
    // shrink to 0, and a refused answer differs in the status alone.
    EXPECT_EQ(formatAnswer(answer), QStringLiteral("[0,0,null,0,0]"));
    EXPECT_EQ(refusedAnswer(), QStringLiteral("[1,0,null,0,0]"));
    answer.hasValue = true;
    // A lone surrogate has no valid UTF-8 form, so formatting by way of UTF-8 would lose it.
    answer.value = QStringLiteral("\xd800");
    answer.callbacks = QJsonArray{QJsonArray{3, QJsonArray{true}}};
    answer.released = QJsonArray{3};
    const QString text = formatAnswer(answer);
    EXPECT_EQ(text, QStringLiteral("[0,1,\"\xd800\",[[3,[true]]],[3]]"))
        << "texts keep their units, lone surrogates too";
    EXPECT_EQ(formatDelivery(4, QJsonArray{QStringLiteral("x")}), QStringLiteral("[4,[\"x\"]]"));
    CallAnswer refused;
    refused.status = 1;
    // A reason adds a sixth element, with its quotes escaped; without one the answer keeps five.
    refused.refusal = QStringLiteral("refused: \"why\"");
    EXPECT_EQ(formatAnswer(refused), QStringLiteral("[1,0,null,0,0,\"refused: \\\"why\\\"\"]"));
}

// The `var NAME = VALUE;` lines between the script's protocol markers.
std::map<QString, QString> constantsBlock(const QString& script)
{
    QFile file(QStringLiteral(SX_JS_SOURCES "/") + script);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << script.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    const int begin = text.indexOf(QStringLiteral("// protocol: begin"));
    const int end = text.indexOf(QStringLiteral("// protocol: end"));
    EXPECT_TRUE(begin >= 0 && end > begin) << script.toStdString();
    std::map<QString, QString> found;
    // Takes the value as written, up to the semicolon: `var A = 1;` gives A the text 1. Quotes in
    // a script therefore have to match those in the host's text too.
    const QRegularExpression line(QStringLiteral("var (\\w+) = ([^;]+);"));
    auto matches = line.globalMatch(text.mid(begin, end - begin));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        found[match.captured(1)] = match.captured(2);
    }
    return found;
}

TEST(SxBridgeProtocol, BothScriptsNameTheWireFormatAsTheHostDoes)
{
    std::map<QString, QString> expected;
    for (const auto& [name, value] : constants())
        expected[name] = value;
    std::map<QString, QString> used;
    for (const QString& script :
         {QStringLiteral("bridge.js"), QStringLiteral("bridge-keeper.js")}) {
        for (const auto& [name, value] : constantsBlock(script)) {
            // Has to stop the test before expected[name] is read, since operator[] would add an
            // unknown name to the map and spoil the final comparison.
            ASSERT_EQ(expected.count(name), 1u)
                << script.toStdString() << ": " << name.toStdString();
            EXPECT_EQ(value, expected[name]) << script.toStdString() << ": " << name.toStdString();
            used[name] = value;
        }
    }
    // A script may leave out names the other one uses; only the two together have to cover the
    // whole list.
    EXPECT_EQ(used, expected) << "every name of the wire format is used by a script";
}

} // namespace
