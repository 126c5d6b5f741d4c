#pragma once

#include <ixion/address.hpp>
#include <ixion/formula_tokens.hpp>
#include <ixion/types.hpp>

#include <cstdint>
#include <vector>

// A formula's references fixed at the cell it is evaluated for: each one made absolute, checked
// against the workbook's sheets and counted in cells. The tokens it was made from must outlive
// the tokens it hands out.
class SxFormulaAnchor
{
public:
    SxFormulaAnchor(const ixion::formula_tokens_t& tokens, const ixion::abs_address_t& position,
                    const ixion::rc_size_t& sheetSize, std::size_t sheetCount);

    // False when a reference leaves the sheets, or names a partial row or column ("$8", "S1:Z",
    // "D:2") or the whole sheet, which ixion cannot evaluate.
    bool insideSheets() const { return m_insideSheets; }
    // The cells that evaluating the references reads, overlaps counted again (saturating).
    std::uint64_t cellCount() const { return m_cellCount; }

    // The tokens with every reference absolute, so that they evaluate alike at any cell.
    ixion::formula_tokens_store_ptr_t absoluteTokens() const;
    // A cell on the position's sheet that no reference covers: ixion answers #REF! for a formula
    // that refers to the cell it is evaluated at, and a formula evaluated outside the workbook
    // is not circular. The position itself when it is free.
    ixion::abs_address_t freeCell() const;

private:
    struct Block
    {
        std::int64_t firstSheet, lastSheet, firstRow, lastRow, firstColumn, lastColumn;
    };

    bool addSingle(const ixion::address_t& address);
    bool addRange(const ixion::range_t& range);
    bool coveredByBlock(std::int64_t sheet, std::int64_t row, std::int64_t column) const;
    // The highest column of `row` on the position's sheet that no block covers, or -1.
    std::int64_t freeColumnIn(std::int64_t row) const;

    const ixion::formula_tokens_t& m_tokens;
    ixion::abs_address_t m_position;
    ixion::rc_size_t m_sheetSize;
    std::int64_t m_sheetCount;
    std::vector<Block> m_blocks;
    bool m_insideSheets = true;
    std::uint64_t m_cellCount = 0;
};
