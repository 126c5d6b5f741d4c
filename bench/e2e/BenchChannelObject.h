#pragma once

#include <QObject>
#include <QString>

// What the page reaches through Qt WebChannel: a method answering a fixed text, and the page's
// report of a finished batch.
class BenchChannelObject final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QString test() const { return QStringLiteral("OK"); }
    Q_INVOKABLE void done(const QString& kind, double milliseconds);

signals:
    void batchDone(const QString& kind, double milliseconds);
};
