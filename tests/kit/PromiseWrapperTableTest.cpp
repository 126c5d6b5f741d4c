// The promise wrapper checks argument counts against its own table of declared functions; this
// keeps that table equal to the add-in's function table, by shape and by behaviour.

#include "FakeHost.h"

#include "jsapi/JsFunctionRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using fakehost::FakeHost;

namespace {

// One parsed row of the wrapper's table. The kinds and the result stay as the words written there,
// so they can be compared as text with what kindOf and resultKindOf return.
struct WrapperSignature
{
    QString name;
    QStringList argumentKinds;
    // Set by a `...` word, which is not added to argumentKinds, so the list holds declared
    // arguments alone.
    bool restIgnored = false;
    QString result;
};

// The lines between the block markers, one `name: 'arguments -> result',` each.
std::vector<WrapperSignature> readWrapperTable()
{
    QFile file(QStringLiteral(TESSEL_PROMISE_WRAPPER));
    // An unreadable file or a missing marker gives an empty table, which the size checks in both
    // tests report as soon as the add-in has a row.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const int begin = text.indexOf(QLatin1String("// declared functions: begin"));
    const int end = text.indexOf(QLatin1String("// declared functions: end"));
    if (begin < 0 || end < begin)
        return {};
    // A line such as `open: 'path:string done:function ... -> json',` yields the name, the words
    // before the arrow and `json`. A row without arguments still needs the space before its arrow.
    // A line of another shape is passed over, and the table then comes out too short.
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\w+): '([^']*) -> (\w+)',$)"),
                                         QRegularExpression::MultilineOption);
    std::vector<WrapperSignature> table;
    auto matches = line.globalMatch(text.mid(begin, end - begin));
    while (matches.hasNext()) {
        const auto match = matches.next();
        WrapperSignature signature{match.captured(1), {}, false, match.captured(3)};
        for (const QString& word : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The kind is what follows the first colon: `path:string` gives `string`. A word
            // without a colon gives an empty kind, which kindOf does not return, so the comparison
            // fails.
            if (word == QLatin1String("..."))
                signature.restIgnored = true;
            else
                signature.argumentKinds << word.section(QLatin1Char(':'), 1);
        }
        table.push_back(signature);
    }
    return table;
}

// The words returned here have to be spelled as in the wrapper's table.
QString kindOf(const VARIANT& descriptor)
{
    switch (descriptor.vt) {
    case VT_BSTR:
        return QStringLiteral("string");
    case VT_INT:
        return QStringLiteral("int");
    case VT_BOOL:
        return QStringLiteral("boolean");
    case VT_UNKNOWN:
        // Callbacks and plain objects share VT_UNKNOWN; the marker in wReserved2 is what separates
        // them.
        return descriptor.wReserved2 == HostJsFunctionArgMarker ? QStringLiteral("function")
                                                                : QStringLiteral("object");
    default:
        // A type without a word of its own shows its number in the failure text, for example `vt
        // 5` for VT_R8.
        return QStringLiteral("vt %1").arg(descriptor.vt);
    }
}

// The add-in has one result type for plain and JSON text, so this answers with a joint word; the
// first test folds the wrapper's two words into the same one.
QString resultKindOf(int resultType)
{
    switch (resultType) {
    case HostJsResultString:
        return QStringLiteral("string or json");
    case HostJsResultBool:
        return QStringLiteral("boolean");
    case HostJsResultInt:
        return QStringLiteral("int");
    default:
        return QStringLiteral("none");
    }
}

// Builds count values that fit the declared kinds, so that a refusal can be put down to the count.
// The count may differ from the declared one: places past the end get a string, as does a kind
// without a branch below.
std::vector<HostJsValue> argumentsFor(FakeHost& host, const tessel::JsFunctionRow& row,
                                      std::size_t count)
{
    std::vector<HostJsValue> values;
    for (std::size_t i = 0; i < count; ++i) {
        // The index is tested before the descriptor is read, because count can be larger than
        // argumentCount.
        const QString kind =
            i < row.argumentCount ? kindOf(row.descriptors[i]) : QStringLiteral("string");
        if (kind == QLatin1String("int"))
            values.push_back(FakeHost::num(1));
        else if (kind == QLatin1String("boolean"))
            values.push_back(FakeHost::flag(false));
        else if (kind == QLatin1String("function"))
            values.push_back(host.page().function());
        else
            values.push_back(FakeHost::str(QStringLiteral("x")));
    }
    return values;
}

class PromiseWrapperTable : public ::testing::Test
{
protected:
    const std::vector<WrapperSignature> wrapper = readWrapperTable();
    const std::vector<tessel::JsFunctionRow>& rows = tessel::jsFunctionRows();
};

TEST_F(PromiseWrapperTable, DeclaresEveryFunctionWithTheAddInsArgumentsAndResult)
{
    // Asserted rather than expected, because the loop uses one index for both tables. Rows are
    // paired by position, so the order has to agree as well as the names.
    ASSERT_EQ(wrapper.size(), rows.size()) << TESSEL_PROMISE_WRAPPER;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const tessel::JsFunctionRow& row = rows[i];
        const WrapperSignature& declared = wrapper[i];
        const QString name = QString::fromUtf16(row.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(declared.name.toStdString(), name.toStdString());
        QStringList kinds;
        for (unsigned a = 0; a < row.argumentCount; ++a)
            kinds << kindOf(row.descriptors[a]);
        // Joined into one string, so a mismatch prints both whole lists, such as `string int`
        // against `string function`.
        EXPECT_EQ(declared.argumentKinds.join(QLatin1Char(' ')).toStdString(),
                  kinds.join(QLatin1Char(' ')).toStdString());
        const QString wrapperResult =
            declared.result == QLatin1String("json") || declared.result == QLatin1String("string")
                ? QStringLiteral("string or json")
                : declared.result;
        EXPECT_EQ(wrapperResult.toStdString(), resultKindOf(row.resultType).toStdString());
    }
}

// What the wrapper calls "further arguments ignored" the add-in answers, and every other count
// than the declared one it refuses.
TEST_F(PromiseWrapperTable, RefusesAndIgnoresArgumentCountsAsTheAddInDoes)
{
    ASSERT_EQ(wrapper.size(), rows.size());
    FakeHost host;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const tessel::JsFunctionRow& row = rows[i];
        const QString name = QString::fromUtf16(row.name);
        SCOPED_TRACE(name.toStdString());
        const auto extra = host.page().call(name, argumentsFor(host, row, row.argumentCount + 1));
        // One argument too many has to be handled exactly when the wrapper's row carries `...`, so
        // this checks both directions.
        EXPECT_EQ(extra.status == HostJsCallHandled, wrapper[i].restIgnored);
        // With no declared arguments, count minus one would reach argumentsFor as a huge size_t.
        if (row.argumentCount > 0) {
            const auto fewer =
                host.page().call(name, argumentsFor(host, row, row.argumentCount - 1));
            EXPECT_EQ(fewer.status, HostJsCallRefused);
        }
    }
}

} // namespace
