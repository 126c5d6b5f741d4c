#pragma once

#include <QJsonValue>
#include <QString>

// JSON text as the bridge writes it for pages: texts keep their UTF-16 units (lone surrogates
// too), and U+2028 and U+2029 are escaped so that the text is also a JavaScript expression.
class SxJsonText
{
public:
    // A JSON text as a JavaScript expression: data, never code.
    static QString scriptLiteral(const QJsonValue& value);
    // Appends `value` as JSON text.
    static void append(QString* out, const QJsonValue& value);
};
