#pragma once

#include "host/base/HostSdkGlobal.h"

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
    // A member that repeats the name of an earlier one whose value is an array or an object
    // also makes the text no JSON object (Qt 5.15's parser leaks the earlier value there).
    static QVariantMap toVariantMap(const QString& text, bool* ok = nullptr);

    // Whether some object of the JSON text names a member again after a member of that name
    // whose value is an array or an object. Malformed text is scanned as far as it goes.
    static bool repeatsContainerMember(const QByteArray& json);
};
