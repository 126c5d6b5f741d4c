#include "SxFormulaErrorCode.h"

std::uint32_t SxFormulaErrorCode::fromIxion(ixion::formula_error_t error)
{
    switch (error) {
    case ixion::formula_error_t::ref_result_not_available:
        return Reference;
    case ixion::formula_error_t::division_by_zero:
        return DivisionByZero;
    case ixion::formula_error_t::name_not_found:
        return Name;
    case ixion::formula_error_t::no_range_intersection:
        return Null;
    // ixion reports operands of the wrong type (text in arithmetic, a value of the wrong kind on
    // its stack) as an invalid expression or a stack error; sheet users know them as #VALUE!.
    // Syntax errors never get this far: the compiler refuses them.
    case ixion::formula_error_t::invalid_value_type:
    case ixion::formula_error_t::invalid_expression:
    case ixion::formula_error_t::stack_error:
        return Value;
    case ixion::formula_error_t::no_error:
    case ixion::formula_error_t::no_result_error:
    case ixion::formula_error_t::general_error:
        break;
    }
    return General;
}

QString SxFormulaErrorCode::text(std::uint32_t code)
{
    switch (code) {
    case Value:
        return QStringLiteral("#VALUE!");
    case DivisionByZero:
        return QStringLiteral("#DIV/0!");
    case Number:
        return QStringLiteral("#NUM!");
    case Name:
        return QStringLiteral("#NAME?");
    case Reference:
        return QStringLiteral("#REF!");
    case Null:
        return QStringLiteral("#NULL!");
    case NotAvailable:
        return QStringLiteral("#N/A");
    case General:
        return QStringLiteral("#ERR!");
    default:
        return QString();
    }
}
