/*
 * Converts structured values to compact JSON text and parses such text back into a map. Variant
 * maps and parsing go through Qt's JSON classes, Json::Value through JsonCpp's own writer.
 */
#include "HostJsonConvert.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <json/json.h>

QString HostJsonConvert::toJsonText(const QVariantMap& map)
{
    // QJsonObject keeps its keys sorted, which gives the ascending order.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QString HostJsonConvert::toJsonText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(builder, value));
}

QVariantMap HostJsonConvert::toVariantMap(const QString& text, bool* ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON is not enough: "[1]" parses without error but gives an empty map and false, while
    // "{}" gives an empty map and true.
    const bool isObject = error.error == QJsonParseError::NoError && document.isObject();
    if (ok)
        *ok = isObject;
    return isObject ? document.object().toVariantMap() : QVariantMap();
}
