// sx's JS core without a browser: what a page's JSON values become in the declared types, what
// native results become for the page, and how texts are written into scripts and answers.

#include "js/SxJsMarshal.h"
#include "js/SxBrowsersGroup.h"
#include "js/SxExtensionApiMgr.h"
#include "js/SxJsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Wraps the text in an array before parsing, so a bare value such as 12 or "abc" goes through the
// same parser call as an object. Text that does not parse gives an empty array, and at(0) then
// yields an Undefined value instead of an error.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Stands for a parameter's declared type: only the type and the marker in wReserved2 are set,
// never a value, so there is nothing to clear afterwards.
VARIANT declared(VARTYPE vt, WORD marker = 0)
{
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = vt;
    variant.wReserved2 = marker;
    return variant;
}

// The function maker for tests whose declared type takes no page function. It gives an empty
// value, so a call to it by mistake would not yield the type the tests assert.
HostJsValue noFunction(qint64)
{
    return HostJsValue();
}

// One row: the JSON text a page sends, and the UTF-8 text the native side should get.
struct TextCase
{
    const char* sent;
    const char* text;
};

class StringArgument : public testing::TestWithParam<TextCase>
{};

TEST_P(StringArgument, ArrivesAsAnOwnedBstr)
{
    const HostJsValue value =
        SxJsMarshal::toArgument(json(GetParam().sent), declared(VT_BSTR), noFunction);
    // Asserted before the text is read, because null, arrays and objects must also arrive as a
    // BSTR, only an empty one.
    ASSERT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(value.text(), QString::fromUtf8(GetParam().text)) << GetParam().sent;
}

// Numbers switch to an exponent where JavaScript does: 123456789012345680000 is below 1e21 and
// keeps its digits, while 1e21 becomes 1e+21; 0.000001 stays plain, while 1.5e-7 does not. The "n"
// objects carry numbers that JSON cannot write, and their text passes through. Other objects give
// an empty text, not "[object Object]".
INSTANTIATE_TEST_SUITE_P(
    Sx, StringArgument,
    testing::Values(TextCase{"\"abc\"", "abc"}, TextCase{"12", "12"}, TextCase{"-0", "0"},
                    TextCase{"1.5", "1.5"}, TextCase{"1e21", "1e+21"}, TextCase{"true", "true"},
                    // as JavaScript's String(number) writes them
                    TextCase{"0.1", "0.1"},
                    TextCase{"-0.30000000000000004", "-0.30000000000000004"},
                    TextCase{"1.5e-7", "1.5e-7"}, TextCase{"0.000001", "0.000001"},
                    TextCase{"123456789012345680000", "123456789012345680000"},
                    TextCase{"1.2345e22", "1.2345e+22"}, TextCase{"-2.5e-300", "-2.5e-300"},
                    TextCase{"null", ""}, TextCase{"{\"n\":\"NaN\"}", "NaN"},
                    TextCase{"{\"n\":\"-Infinity\"}", "-Infinity"}, TextCase{"{\"o\":1}", ""},
                    TextCase{"[1,2]", ""}, TextCase{"{\"f\":3}", ""}));

struct IntCase
{
    const char* sent;
    int number;
};

class IntegerArgument : public testing::TestWithParam<IntCase>
{};

// The number is cut toward zero and wrapped modulo 2^32, and whatever is no finite number becomes
// 0; no row is refused.
TEST_P(IntegerArgument, FollowsToInt32)
{
    const HostJsValue value =
        SxJsMarshal::toArgument(json(GetParam().sent), declared(VT_INT), noFunction);
    ASSERT_EQ(value.type(), VT_INT);
    EXPECT_EQ(value.variant().intVal, GetParam().number) << GetParam().sent;
}

// 4294967297 is 2^32 + 1 and leaves 1. 2147483648 is 2^31 and wraps to the lowest int, written as
// a difference because 2147483648 itself does not fit an int. Texts are read as numbers first,
// with blanks trimmed and hex accepted: "0x10" gives 16.
INSTANTIATE_TEST_SUITE_P(Sx, IntegerArgument,
                         testing::Values(IntCase{"42", 42}, IntCase{"-1.9", -1},
                                         IntCase{"\"42\"", 42}, IntCase{"\" 7 \"", 7},
                                         IntCase{"\"0x10\"", 16}, IntCase{"\"seven\"", 0},
                                         IntCase{"\"\"", 0}, IntCase{"4294967297", 1},
                                         IntCase{"2147483648", -2147483647 - 1}, IntCase{"true", 1},
                                         IntCase{"null", 0}, IntCase{"{\"n\":\"Infinity\"}", 0},
                                         IntCase{"{\"o\":1}", 0}));

struct BoolCase
{
    const char* sent;
    bool flag;
};

class BooleanArgument : public testing::TestWithParam<BoolCase>
{};

TEST_P(BooleanArgument, FollowsToBoolean)
{
    const HostJsValue value =
        SxJsMarshal::toArgument(json(GetParam().sent), declared(VT_BOOL), noFunction);
    ASSERT_EQ(value.type(), VT_BOOL);
    // Compared with VARIANT_FALSE and not with 1, since VARIANT_TRUE is -1.
    EXPECT_EQ(value.variant().boolVal != VARIANT_FALSE, GetParam().flag) << GetParam().sent;
}

// The text "0" is true because it is not empty, while the number 0 is false. An object is true
// even when it is a function tag, but the tagged NaN counts as the number it stands for and is
// false.
INSTANTIATE_TEST_SUITE_P(Sx, BooleanArgument,
                         testing::Values(BoolCase{"true", true}, BoolCase{"false", false},
                                         BoolCase{"0", false}, BoolCase{"2", true},
                                         BoolCase{"\"\"", false}, BoolCase{"\"0\"", true},
                                         BoolCase{"null", false}, BoolCase{"{\"o\":1}", true},
                                         BoolCase{"{\"n\":\"NaN\"}", false},
                                         BoolCase{"{\"f\":1}", true}));

TEST(FunctionArgument, OnlyAPositiveWholeNumberNamesAPageFunction)
{
    // Records the id the maker was asked for; -1 means it was not called, which no accepted id can
    // equal.
    qint64 asked = -1;
    const SxJsMarshal::FunctionMaker maker = [&](qint64 id) {
        asked = id;
        return HostJsValue::fromInt(int(id));
    };
    // A function parameter is declared as VT_UNKNOWN together with the marker, unlike the plain
    // types above.
    const VARIANT function = declared(VT_UNKNOWN, HostJsFunctionArgMarker);
    EXPECT_EQ(SxJsMarshal::toArgument(json("{\"f\":3}"), function, maker).variant().lVal, 3);
    EXPECT_EQ(asked, 3);
    // Refused are zero, a negative, a fraction, a number sent as text, a tag with a second key,
    // and values that are no tag. Each gives VT_NULL without reaching the maker.
    for (const char* refused : {"{\"f\":0}", "{\"f\":-1}", "{\"f\":1.5}", "{\"f\":\"1\"}",
                                "{\"f\":1,\"x\":2}", "\"f\"", "null", "3"}) {
        // The accepted call above left 3 here, so without this reset the check below would fail on
        // the first row.
        asked = -1;
        EXPECT_EQ(SxJsMarshal::toArgument(json(refused), function, maker).type(), VT_NULL)
            << refused;
        EXPECT_EQ(asked, -1) << refused;
    }
}

// toJson reports by its return value whether there is anything to send: an empty or error variant
// gives false, and the page then has no value to read.
TEST(NativeResult, BecomesTheValueThePageSees)
{
    QJsonValue out;
    ASSERT_TRUE(SxJsMarshal::toJson(HostJsValue::fromString(QStringLiteral("OK")), &out));
    EXPECT_EQ(out, QJsonValue(QStringLiteral("OK")));
    ASSERT_TRUE(SxJsMarshal::toJson(HostJsValue::fromBool(true), &out));
    EXPECT_EQ(out, QJsonValue(true));
    HostJsValue integer;
    integer.variant().vt = VT_I4;
    integer.variant().lVal = -7;
    ASSERT_TRUE(SxJsMarshal::toJson(integer, &out));
    EXPECT_EQ(out, QJsonValue(-7));
    EXPECT_FALSE(SxJsMarshal::toJson(HostJsValue(), &out)) << "no result is undefined";
    HostJsValue error;
    error.variant().vt = VT_ERROR;
    EXPECT_FALSE(SxJsMarshal::toJson(error, &out));
}

TEST(ScriptLiteral, IsDataThatReadsBackUnchanged)
{
    // Holds what could end a string or a script early: a quote, a closing script tag, a backslash,
    // a line feed and the two Unicode line separators, beside a control character and a non-ASCII
    // letter.
    const QString hostile = QStringLiteral("\");alert(1);//</script>\\\n\u2028\u2029\t\x01\u00e9");
    const QString literal = SxJsonText::scriptLiteral(hostile);
    // JSON allows U+2028 and U+2029 unescaped inside a string, but older JavaScript ends a line
    // there, so JSON's own escaping is not enough.
    EXPECT_FALSE(literal.contains(QChar(0x2028)));
    EXPECT_FALSE(literal.contains(QChar(0x2029)));
    EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
    // Parsing undoes the escapes, so the literal has to be valid JSON as well as valid script.
    const QJsonValue back = QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array().at(0);
    EXPECT_EQ(back.toString(), hostile);
    EXPECT_EQ(SxJsonText::scriptLiteral(QJsonArray{1, 2.5, QJsonValue::Null, true}),
              QStringLiteral("[1,2.5,null,true]"));
}

// Both groups register the same name, so entries are told apart by group as well as by name.
TEST(ExtensionRegistry, ServesEachNameOnceAndForgetsGroupsNobodyHolds)
{
    const HostExtensionFactory factory = [](void*, void*) -> HRESULT { return S_OK; };
    SxBrowsersGroup* kept = SxBrowsersGroup::create(QStringLiteral("Extension"));
    SxBrowsersGroup* dropped = SxBrowsersGroup::create(QStringLiteral("Extension"));
    SxExtensionApiMgr registry;
    for (HostBrowsersGroup* group :
         {static_cast<HostBrowsersGroup*>(kept), static_cast<HostBrowsersGroup*>(dropped)}) {
        // Registered with both managers, as the add-in does.
        static_cast<HostExtensionApiMgr&>(registry).registerExtension(QStringLiteral("Extension"),
                                                                      factory, group);
        static_cast<HostDeprecatedExtensionMgr&>(registry).registerExtension(
            QStringLiteral("Extension"), factory, group);
    }
    registry.registerExtension(QStringLiteral("Other"), factory, kept);
    // Three registrations for this group leave two entries: "Extension" came through both managers
    // and counts once, and "Other" is the second.
    ASSERT_EQ(registry.extensionsFor(kept).size(), 2u);
    EXPECT_EQ(registry.extensionsFor(kept)[0].first, QStringLiteral("Extension"));
    EXPECT_EQ(registry.extensionsFor(nullptr).size(), 0u);

    dropped->Release(); // only the registry holds it now
    registry.forgetUnusedGroups();
    EXPECT_EQ(registry.extensionsFor(dropped).size(), 0u);
    EXPECT_EQ(registry.extensionsFor(kept).size(), 2u);
    // Has to come before the last Release below, which reaches 0 only if the registry has given
    // back every reference it took.
    registry.clear();
    EXPECT_EQ(kept->Release(), 0u) << "the registry let its references go";
}

} // namespace
