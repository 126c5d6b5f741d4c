#pragma once

#include "platform/OleAuto.h"

#include <QString>

namespace sx {

// The general number format: numbers with up to 15 significant digits (scientific notation
// for very large and very small magnitudes), TRUE/FALSE, text as it is, error texts.
class GeneralFormat
{
public:
    static const QString& name();
    static QString number(double value);
    static QString boolean(bool value);
    // False for a variant type the format cannot show (arrays, objects, unknown errors).
    static bool format(const VARIANT& value, QString* text);
};

} // namespace sx
