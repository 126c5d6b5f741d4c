#pragma once

#include "platform/OleAuto.h"

#include <QString>

// The general number format: numbers with up to 15 significant digits (scientific notation
// for very large and very small magnitudes), TRUE/FALSE, text as it is, error texts.
class SxGeneralFormat
{
public:
    static const QString& name();
    static QString number(double value);
    static QString boolean(bool value);
    // False for a variant type the format cannot show (arrays, objects, unknown errors).
    static bool format(const VARIANT& value, QString* text);
};
