#pragma once

#include <ixion/types.hpp>

#include <QString>

#include <cstdint>

// The error codes this host gives error tokens and VT_ERROR values (the low 17 bits of an
// error token), with their texts.
class SxFormulaErrorCode
{
public:
    static constexpr std::uint32_t Value = 0x10001u; // #VALUE!
    static constexpr std::uint32_t DivisionByZero = 0x10002u;
    static constexpr std::uint32_t Number = 0x10003u;
    static constexpr std::uint32_t Name = 0x10004u;
    static constexpr std::uint32_t Reference = 0x10005u;
    static constexpr std::uint32_t Null = 0x10006u;
    static constexpr std::uint32_t NotAvailable = 0x10007u;
    static constexpr std::uint32_t General = 0x100FFu; // ixion's own "#ERR!"

    static std::uint32_t fromIxion(ixion::formula_error_t error);
    // Empty for a code this host does not give out.
    static QString text(std::uint32_t code);
};
