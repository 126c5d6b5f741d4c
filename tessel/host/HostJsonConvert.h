#pragma once

#include "HostSdkGlobal.h"

#include <QString>
#include <QVariantMap>

namespace Json {
class Value;
}

// The host's JSON converter: structured answers become compact JSON text, with the keys of an
// object in ascending order.
class SXSDK_EXPORT HostJsonConvert
{
public:
    static QString toJsonText(const QVariantMap& map);
    static QString toJsonText(const Json::Value& value);
    // Parses a JSON object; a text that is not a JSON object gives an empty map and ok = false.
    static QVariantMap toVariantMap(const QString& text, bool* ok = nullptr);
};
