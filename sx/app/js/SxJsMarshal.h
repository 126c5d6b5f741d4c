#pragma once

#include "host/js/HostJsValue.h"

#include <QJsonValue>
#include <QString>

#include <functional>

// Conversions between the JSON values a page's bridge sends and the value records native code
// receives, and back. Pages are not trusted: every JSON value converts to the declared type, with
// the type's empty value for anything that has no sensible conversion.
class SxJsMarshal
{
public:
    // Makes the value record of the page function numbered `id` (VT_UNKNOWN, reserved word 2);
    // VT_NULL when the page may hold no more functions.
    using FunctionMaker = std::function<HostJsValue(qint64 id)>;

    // `declared` is the registered argument descriptor.
    static HostJsValue toArgument(const QJsonValue& value, const VARIANT& declared,
                                  const FunctionMaker& makeFunction);
    // An argument beyond the declared ones, converted by its own JSON type.
    static HostJsValue toUndeclaredArgument(const QJsonValue& value,
                                            const FunctionMaker& makeFunction);
    // The page's value for a native result; false when the result is none (undefined).
    static bool toJson(const HostJsValue& result, QJsonValue* out);

    // A page function is sent as {"f": id}; -1 for anything else.
    static qint64 functionId(const QJsonValue& value);
    // JavaScript's ToNumber, ToInt32, ToBoolean and ToString for the values a page can send.
    static double toNumber(const QJsonValue& value);
    static qint32 toInt32(double number);
    static bool toBoolean(const QJsonValue& value);
    static QString toText(const QJsonValue& value);
};
