#include "SxUsageLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

SxUsageLog::SxUsageLog(const QString& path)
    : m_file(path)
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
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    m_file.write("\n");
    m_file.flush();
}
