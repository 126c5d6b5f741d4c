#include "SxUsageLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

SxUsageLog::SxUsageLog(const QString& path, qint64 maxBytes)
    : m_file(path)
    , m_maxBytes(maxBytes)
{
    if (!path.isEmpty())
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void SxUsageLog::postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters,
                                  int counter1, int counter2, int samplingClass, bool flag)
{
    if (!m_file.isOpen())
        return;
    QJsonObject params;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        params.insert(it.key(), it.value());
    const QJsonObject line{
        {QStringLiteral("event"), name},
        {QStringLiteral("params"), params},
        {QStringLiteral("counters"), QJsonArray{counter1, counter2}},
        {QStringLiteral("sampling"), samplingClass},
        {QStringLiteral("flag"), flag},
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    const qint64 size = m_file.size();
    if (size > 0 && size + text.size() > m_maxBytes)
        startNewFile();
    if (!m_file.isOpen())
        return;
    m_file.write(text);
    m_file.flush();
}

void SxUsageLog::startNewFile()
{
    const QString path = m_file.fileName();
    const QString previous = path + QStringLiteral(".1");
    m_file.close();
    QFile::remove(previous);
    // Where the file cannot move, it starts over in place: the limit holds either way.
    const QIODevice::OpenMode mode = QFile::rename(path, previous)
                                         ? QIODevice::WriteOnly | QIODevice::Append
                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    m_file.open(mode | QIODevice::Text);
}
