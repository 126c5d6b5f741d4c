// The add-in says in its own logging categories why a call did nothing: a refused call under
// "tessel.jsapi" and a missing host service under "tessel.host", and a page that refuses itself
// in a loop cannot flood the host's log.

#include "HandlerFakes.h"

#include "core/AddinLog.h"

#include <QStringList>

using handlerfakes::HandlerTest;

namespace {

QStringList* captured = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (captured && type == QtWarningMsg && context.category)
        captured->append(QLatin1String(context.category) + QStringLiteral(": ") + message);
}

class AddinLog : public HandlerTest
{
protected:
    AddinLog()
    {
        captured = &lines;
        previous = qInstallMessageHandler(capture);
    }
    ~AddinLog() override
    {
        qInstallMessageHandler(previous);
        captured = nullptr;
    }

    QStringList lines;
    QtMessageHandler previous = nullptr;
};

TEST_F(AddinLog, ARefusedCallIsLoggedWithTheFunctionAndWhatItExpects)
{
    EXPECT_EQ(call("msgBox", {fakehost::FakeHost::num(1)}).status, HostJsCallRefused);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("tessel.jsapi: Extension.msgBox refused: expects 5 arguments, got 1")))
        << lines.join('\n').toStdString();
    lines.clear();
    EXPECT_EQ(call("getAppStatus", {}).status, HostJsCallRefused);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "tessel.jsapi: Extension.getAppStatus refused: expects at least 1 argument, got 0")))
        << lines.join('\n').toStdString();
}

TEST_F(AddinLog, AMissingHostServiceIsLogged)
{
    // The fake host installs no formula engine.
    call("calculateFormula", {fakehost::FakeHost::str(QStringLiteral("=1+1"))});
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "tessel.host: Extension.calculateFormula found no formula engine in the host")))
        << lines.join('\n').toStdString();
}

TEST_F(AddinLog, RefusalsInALoopWriteABoundedNumberOfLines)
{
    const int calls = 3 * tessel::kRefusalLogEvery;
    for (int i = 0; i < calls; ++i)
        call("msgBox", {});
    const int refusals = lines.filter(QStringLiteral("tessel.jsapi")).size();
    EXPECT_GE(refusals, 3);
    EXPECT_LE(refusals, tessel::kRefusalLinesInFull + 4);
}

} // namespace
