// sx's usage log: one JSON object a line, kept to its size limit by moving the full file aside.

#include "services/SxUsageLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The event names of `path`'s lines; a line that is no JSON object fails the test.
QStringList eventsIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        events.append(document.object().value(QStringLiteral("event")).toString());
    }
    return events;
}

void post(SxUsageLog& log, int number)
{
    log.postGeneralEvent(QStringLiteral("event%1").arg(number),
                         {{QStringLiteral("data1"), QStringLiteral("x").repeated(50)}}, 0, 0, 1,
                         false);
}

} // namespace

TEST(SxUsageLog, AFileAtItsLimitMovesAsideWholeAndTheNewestEventsFollowOnWithoutAGap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("usage.log"));
    constexpr qint64 limit = 2000;
    {
        SxUsageLog log(path, limit);
        ASSERT_TRUE(log.isOpen());
        for (int number = 0; number < 100; ++number)
            post(log, number);
    }
    const QStringList previous = eventsIn(path + QStringLiteral(".1"));
    const QStringList current = eventsIn(path);
    EXPECT_LE(QFile(path).size(), limit);
    EXPECT_LE(QFile(path + QStringLiteral(".1")).size(), limit);
    ASSERT_FALSE(previous.isEmpty());
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last(), QStringLiteral("event99"));
    // The two files hold the newest events in order, the moved one first.
    const QStringList kept = previous + current;
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], QStringLiteral("event%1").arg(100 - kept.size() + i));
}

TEST(SxUsageLog, AFileLeftOverItsLimitByAnEarlierRunMovesAsideAtTheFirstEvent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("usage.log"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(5000, 'x') + '\n');
    }
    {
        SxUsageLog log(path, 1000);
        post(log, 1);
    }
    EXPECT_EQ(QFile(path + QStringLiteral(".1")).size(), 5001);
    EXPECT_EQ(eventsIn(path), QStringList{QStringLiteral("event1")});
}
