/*
 * Turns a variant into the text a cell shows in the general number format. format() first tries to
 * read the variant as a double and hands that to number(); variants that are not numeric go
 * through a second switch for empty, boolean, string and error values. Nothing is kept between
 * calls except the constant format name.
 */
#include "SxGeneralFormat.h"

#include "SxFormulaErrorCode.h"

#include <cmath>

namespace {

// Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, not 0.30000000000000004.
constexpr int kSignificantDigits = 15;

// Booleans are left out on purpose of the numeric path, so format() can write them as TRUE or
// FALSE. A date passes as its serial number. On false, *number is untouched.
bool numberOf(const VARIANT& value, double* number)
{
    switch (value.vt) {
    case VT_I1:
        *number = value.cVal;
        return true;
    case VT_UI1:
        *number = value.bVal;
        return true;
    case VT_I2:
        *number = value.iVal;
        return true;
    case VT_UI2:
        *number = value.uiVal;
        return true;
    case VT_I4:
    case VT_INT:
        *number = value.lVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        *number = value.ulVal;
        return true;
    case VT_I8:
        *number = static_cast<double>(value.llVal);
        return true;
    case VT_UI8:
        *number = static_cast<double>(value.ullVal);
        return true;
    case VT_R4:
        *number = value.fltVal;
        return true;
    case VT_R8:
    case VT_DATE:
        *number = value.dblVal;
        return true;
    default:
        return false;
    }
}

} // namespace

const QString& SxGeneralFormat::name()
{
    static const QString general = QStringLiteral("General");
    return general;
}

QString SxGeneralFormat::number(double value)
{
    // Without this check the 'g' conversion below would write "inf" or "nan"; such values become
    // #NUM!.
    if (!std::isfinite(value))
        return SxFormulaErrorCode::text(SxFormulaErrorCode::Number);
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    // Whole numbers below 1e15 are written in full; integer formatting is much cheaper than
    // the 15-digit rounding.
    if (std::abs(value) < 1e15 && std::trunc(value) == value)
        return QString::number(static_cast<qint64>(value));
    // 'g' switches to scientific notation below 1e-4 and from 1e15 on; sheets write the E in
    // capitals.
    return QString::number(value, 'g', kSignificantDigits)
        .replace(QLatin1Char('e'), QLatin1Char('E'));
}

QString SxGeneralFormat::boolean(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// On false, *text keeps its old value. An empty variant succeeds with empty text, so callers must
// go by the return value and not by whether the text is empty.
bool SxGeneralFormat::format(const VARIANT& value, QString* text)
{
    double numeric = 0.0;
    if (numberOf(value, &numeric)) {
        *text = number(numeric);
        return true;
    }
    switch (value.vt) {
    case VT_EMPTY:
        text->clear();
        return true;
    case VT_BOOL:
        *text = boolean(value.boolVal != VARIANT_FALSE);
        return true;
    case VT_BSTR:
        *text = value.bstrVal ? QString::fromUtf16(value.bstrVal,
                                                   static_cast<int>(SysStringLen(value.bstrVal)))
                              : QString();
        return true;
    case VT_ERROR: {
        // An unknown code gives empty text, which is the sign to refuse the variant.
        const QString errorText = SxFormulaErrorCode::text(static_cast<std::uint32_t>(value.scode));
        if (errorText.isEmpty())
            return false;
        *text = errorText;
        return true;
    }
    default:
        return false;
    }
}
