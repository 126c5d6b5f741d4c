/*
 * Checks the conversions between JSON text and Qt or jsoncpp values. Writing is tested in two
 * ways: texts are parsed back with Qt's own parser and compared as objects, or compared character
 * by character where key order and escapes matter. Reading is tested through the returned map
 * together with the ok flag, because an empty map alone cannot tell a refused text from an empty
 * object.
 */
#include "host/js/HostJsonConvert.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <json/json.h>

#include <gtest/gtest.h>

namespace {

// The error check does not stop the test, and a failed parse returns an empty object. For the
// empty map that object would still compare equal, so only this check catches broken text there.
QJsonObject parsed(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

} // namespace

TEST(JsonConvert, WritesMapsThatParseBackToTheSameObject)
{
    // An invalid QVariant stands for JSON null, so the nested object must keep "n" with a null
    // value rather than drop it.
    const QVariantMap nested{{QStringLiteral("is_vip"), true}, {QStringLiteral("n"), QVariant()}};
    const QVariantMap cases[] = {
        {},
        {{QStringLiteral("code"), 0}, {QStringLiteral("data"), nested}},
        {{QStringLiteral("code"), 1999},
         {QStringLiteral("error_msg"), QStringLiteral("account are not working")}},
        {{QStringLiteral("r"), 255},
         {QStringLiteral("a"), -1},
         {QStringLiteral("big"), qint64(1) << 40}},
        {{QStringLiteral("ratio"), 1.5},
         {QStringLiteral("tiny"), 1e-7},
         {QStringLiteral("list"), QVariantList{1, QStringLiteral("x"), false}}},
        {{QStringLiteral("text"),
          QStringLiteral("quote \" backslash \\ slash / tab \t nl \n nul ") + QChar(0) +
              QStringLiteral(" \x01 end")}},
        {{QStringLiteral("unicode"),
          QString::fromUtf8("\xE6\xB8\xAC\xE8\xA9\xA6 \xF0\x9F\x98\x80 caf\xC3\xA9")}},
        {{QStringLiteral("strings"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}},
    };
    for (const QVariantMap& map : cases) {
        const QString text = HostJsonConvert::toJsonText(map);
        // Qt's own map conversion is the reference. Comparing objects leaves key order and number
        // spelling open, so 1e-7 may be written in any form that parses to the same double.
        EXPECT_EQ(parsed(text), QJsonObject::fromVariantMap(map)) << text.toStdString();
    }
}

TEST(JsonConvert, KeysComeInAscendingOrderWithoutSpaces)
{
    const QVariantMap map{{QStringLiteral("r"), 1},
                          {QStringLiteral("a"), 2},
                          {QStringLiteral("g"), 3},
                          {QStringLiteral("b"), 4}};
    // QVariantMap iterates by key, so the insertion order r, a, g, b comes out as a, b, g, r.
    EXPECT_EQ(HostJsonConvert::toJsonText(map),
              QStringLiteral("{\"a\":2,\"b\":4,\"g\":3,\"r\":1}"));
}

TEST(JsonConvert, LoneSurrogatesAndControlsAreEscaped)
{
    // The low surrogate comes first and the high one last, with x between them, so neither can
    // form a pair. UTF-8 cannot encode them alone; the escapes keep their values.
    const QString lone = QString(QChar(0xDC00)) + QStringLiteral("x") + QChar(0xD800);
    EXPECT_EQ(HostJsonConvert::toJsonText({{QStringLiteral("v"), lone}}),
              QStringLiteral("{\"v\":\"\\udc00x\\ud800\"}"));
    // 0x1F is the last control character before the space, the upper end of the range JSON
    // requires to be escaped.
    EXPECT_EQ(HostJsonConvert::toJsonText({{QStringLiteral("v"), QString(QChar(0x1F))}}),
              QStringLiteral("{\"v\":\"\\u001f\"}"));
}

TEST(JsonConvert, JsoncppValuesBecomeCompactText)
{
    Json::Value value;
    value["theme"] = "dark";
    value["count"] = 2;
    EXPECT_EQ(HostJsonConvert::toJsonText(value),
              QStringLiteral("{\"count\":2,\"theme\":\"dark\"}"));
}

TEST(JsonConvert, ParsesObjectsAndRefusesEverythingElse)
{
    bool ok = false;
    EXPECT_EQ(HostJsonConvert::toVariantMap(QStringLiteral("{\"a\":1}"), &ok)
                  .value(QStringLiteral("a"))
                  .toInt(),
              1);
    EXPECT_TRUE(ok);
    // A valid array, plain words, a null string and an object cut short must all be refused. The
    // flag enters the loop true from the parse above.
    for (const QString& text : {QStringLiteral("[1,2]"), QStringLiteral("not json"), QString(),
                                QStringLiteral("{\"a\":")}) {
        EXPECT_TRUE(HostJsonConvert::toVariantMap(text, &ok).isEmpty()) << text.toStdString();
        EXPECT_FALSE(ok);
    }
}

// Qt 5.15's parser leaks the earlier value of a repeated member when it is an array or an
// object; such texts never reach it (the leak checks of the sanitizer build catch a miss).
TEST(JsonConvert, RefusesAMemberRepeatingOneWithAContainerValue)
{
    struct Case
    {
        const char* json;
        bool repeats;
    } cases[] = {
        {R"({"a":[1],"a":[2]})", true},
        {R"({"a":{"b":1},"a":{"c":2}})", true},
        {R"({"a":[1],"a":1})", true},
        {R"({"a":[1],"\u0061":1})", true},  // the same name, escaped
        {R"({"x":{"a":[1],"a":2}})", true}, // in a nested object
        {R"([{"a":[1],"a":2}])", true},     // in an array
        {R"({"a\"":[1],"a\"":2})", true},   // an escaped quote inside the name
        {R"({"a":[1],"b":[2]})", false},
        {R"({"a":1,"a":[1]})", false}, // the earlier value is no container
        {R"({"a":"x","a":"y"})", false},
        {R"({"x":{"a":[1]},"y":{"a":[1]}})", false}, // one name in two objects
        {R"({"a":["a","a"],"b":1})", false},         // strings inside an array are no names
        {R"({"a":[1],"a)", false},                   // cut before the second name ends
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostJsonConvert::repeatsContainerMember(QByteArray(c.json)), c.repeats) << c.json;
        // Starts true so that a refusal has to clear it. Cases without a repeat leave the flag
        // unchecked, since the cut text is not valid JSON anyway.
        bool ok = true;
        const QVariantMap map = HostJsonConvert::toVariantMap(QString::fromUtf8(c.json), &ok);
        if (c.repeats) {
            EXPECT_FALSE(ok) << c.json;
            EXPECT_TRUE(map.isEmpty()) << c.json;
        }
    }
    // Repeated plain values still reach the parser, and the later one wins: "x" then "y" reads as
    // "y".
    bool ok = false;
    const QVariantMap lastWins =
        HostJsonConvert::toVariantMap(QStringLiteral(R"({"a":"x","a":"y"})"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(lastWins.value(QStringLiteral("a")).toString(), QStringLiteral("y"));
}
