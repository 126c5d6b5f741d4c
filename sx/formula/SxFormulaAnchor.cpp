/*
 * Resolves the references of a token list against one cell. The constructor walks the tokens once;
 * addSingle() and addRange() turn each reference into a block of absolute sheets, rows and columns
 * and add its cells to the count, or refuse it. freeCell() later looks for a cell outside those
 * blocks, while absoluteTokens() goes back to the tokens themselves. A refused reference leaves
 * neither a block nor a count, so both are complete only while insideSheets() is true.
 */
#include "SxFormulaAnchor.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

using Axis = std::int64_t;

// One coordinate made absolute in 64 bits: a relative offset near the 32-bit limits must not
// wrap back into the sheet.
Axis absolute(std::int32_t value, bool isAbsolute, std::int32_t origin)
{
    // Widening the value first makes the whole sum 64-bit. At origin row 5, a relative -2 gives
    // row 3, while an absolute 7 stays 7.
    return isAbsolute ? Axis(value) : Axis(value) + origin;
}

bool within(Axis value, Axis count)
{
    return value >= 0 && value < count;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    // Compares before adding, since an unsigned sum that overflows would wrap round to a small
    // count.
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// A token of the formula with its reference made absolute; every other question goes to the
// token it stands for.
class AbsoluteToken final : public ixion::formula_token
{
public:
    AbsoluteToken(const ixion::formula_token& original, const ixion::abs_address_t& position)
        : ixion::formula_token(original.get_opcode())
        , m_original(original)
    {
        // The position is applied once, here; an address built from the absolute result no longer
        // depends on the cell it is evaluated at.
        if (original.get_opcode() == ixion::fop_single_ref)
            m_address = ixion::address_t(original.get_single_ref().to_abs(position));
        else if (original.get_opcode() == ixion::fop_range_ref)
            m_range = ixion::range_t(original.get_range_ref().to_abs(position));
    }

    ixion::address_t get_single_ref() const override { return m_address; }
    ixion::range_t get_range_ref() const override { return m_range; }
    ixion::table_t get_table_ref() const override { return m_original.get_table_ref(); }
    double get_value() const override { return m_original.get_value(); }
    std::uint32_t get_uint32() const override { return m_original.get_uint32(); }
    std::string get_name() const override { return m_original.get_name(); }
    void write_string(std::ostream& os) const override { m_original.write_string(os); }

private:
    const ixion::formula_token& m_original;
    ixion::address_t m_address;
    ixion::range_t m_range;
};

} // namespace

SxFormulaAnchor::SxFormulaAnchor(const ixion::formula_tokens_t& tokens,
                                 const ixion::abs_address_t& position,
                                 const ixion::rc_size_t& sheetSize, std::size_t sheetCount)
    : m_tokens(tokens)
    , m_position(position)
    , m_sheetSize(sheetSize)
    , m_sheetCount(static_cast<std::int64_t>(sheetCount))
{
    for (const auto& token : tokens) {
        const ixion::fopcode_t opcode = token->get_opcode();
        // The add call stands to the left of && so that it still runs after an earlier reference
        // has failed; the other way round, later references would be skipped.
        if (opcode == ixion::fop_single_ref)
            m_insideSheets = addSingle(token->get_single_ref()) && m_insideSheets;
        else if (opcode == ixion::fop_range_ref)
            m_insideSheets = addRange(token->get_range_ref()) && m_insideSheets;
    }
}

bool SxFormulaAnchor::addSingle(const ixion::address_t& address)
{
    const Axis sheet = absolute(address.sheet, address.abs_sheet, m_position.sheet);
    const Axis row = absolute(address.row, address.abs_row, m_position.row);
    const Axis column = absolute(address.column, address.abs_column, m_position.column);
    // Unset is tested on the address itself, because absolute() may have added the origin to the
    // marker value.
    if (address.row == ixion::row_unset || address.column == ixion::column_unset ||
        !within(sheet, m_sheetCount) || !within(row, m_sheetSize.row) ||
        !within(column, m_sheetSize.column))
        return false;
    m_blocks.push_back({sheet, sheet, row, row, column, column});
    m_cellCount = saturatingAdd(m_cellCount, 1);
    return true;
}

bool SxFormulaAnchor::addRange(const ixion::range_t& range)
{
    const ixion::address_t& first = range.first;
    const ixion::address_t& last = range.last;
    // In "B:D" both rows are unset, which means whole columns; in "2:4" both columns are, which
    // means whole rows.
    const bool allRows = first.row == ixion::row_unset && last.row == ixion::row_unset;
    const bool allColumns =
        first.column == ixion::column_unset && last.column == ixion::column_unset;
    const bool partialRows =
        !allRows && (first.row == ixion::row_unset || last.row == ixion::row_unset);
    const bool partialColumns =
        !allColumns && (first.column == ixion::column_unset || last.column == ixion::column_unset);
    if (partialRows || partialColumns || (allRows && allColumns))
        return false;

    Block block;
    block.firstSheet = absolute(first.sheet, first.abs_sheet, m_position.sheet);
    block.lastSheet = absolute(last.sheet, last.abs_sheet, m_position.sheet);
    block.firstRow = allRows ? 0 : absolute(first.row, first.abs_row, m_position.row);
    block.lastRow =
        allRows ? m_sheetSize.row - 1 : absolute(last.row, last.abs_row, m_position.row);
    block.firstColumn =
        allColumns ? 0 : absolute(first.column, first.abs_column, m_position.column);
    block.lastColumn = allColumns ? m_sheetSize.column - 1
                                  : absolute(last.column, last.abs_column, m_position.column);
    if (!within(block.firstSheet, m_sheetCount) || !within(block.lastSheet, m_sheetCount) ||
        !within(block.firstRow, m_sheetSize.row) || !within(block.lastRow, m_sheetSize.row) ||
        !within(block.firstColumn, m_sheetSize.column) ||
        !within(block.lastColumn, m_sheetSize.column))
        return false;
    // The ends can cross once they are resolved: at row 10, a relative +3 and an absolute 5 give
    // rows 13 to 5, put in order as 5 to 13. Uncrossed ends are what keeps the differences below
    // from going negative and lets the block tests match.
    if (block.firstSheet > block.lastSheet)
        std::swap(block.firstSheet, block.lastSheet);
    if (block.firstRow > block.lastRow)
        std::swap(block.firstRow, block.lastRow);
    if (block.firstColumn > block.lastColumn)
        std::swap(block.firstColumn, block.lastColumn);
    m_blocks.push_back(block);
    // Each factor fits in 32 bits; the sheet count is small.
    const std::uint64_t cells = std::uint64_t(block.lastRow - block.firstRow + 1) *
                                std::uint64_t(block.lastColumn - block.firstColumn + 1);
    const std::uint64_t sheets = std::uint64_t(block.lastSheet - block.firstSheet + 1);
    // Dividing the maximum by the sheets finds an overflow without causing one, and the ordered
    // ends make the divisor at least 1. Rows 2 to 4 and columns 1 to 2 on two sheets count 3 * 2 *
    // 2 = 12 cells.
    m_cellCount =
        saturatingAdd(m_cellCount, cells > std::numeric_limits<std::uint64_t>::max() / sheets
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : cells * sheets);
    return true;
}

ixion::formula_tokens_store_ptr_t SxFormulaAnchor::absoluteTokens() const
{
    ixion::formula_tokens_store_ptr_t store = ixion::formula_tokens_store::create();
    ixion::formula_tokens_t& tokens = store->get();
    tokens.reserve(m_tokens.size());
    for (const auto& token : m_tokens)
        tokens.push_back(std::make_unique<AbsoluteToken>(*token, m_position));
    return store;
}

bool SxFormulaAnchor::coveredByBlock(std::int64_t sheet, std::int64_t row,
                                     std::int64_t column) const
{
    return std::any_of(m_blocks.begin(), m_blocks.end(), [&](const Block& block) {
        return sheet >= block.firstSheet && sheet <= block.lastSheet && row >= block.firstRow &&
               row <= block.lastRow && column >= block.firstColumn && column <= block.lastColumn;
    });
}

std::int64_t SxFormulaAnchor::freeColumnIn(std::int64_t row) const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> covered;
    for (const Block& block : m_blocks) {
        if (m_position.sheet >= block.firstSheet && m_position.sheet <= block.lastSheet &&
            row >= block.firstRow && row <= block.lastRow)
            covered.emplace_back(block.firstColumn, block.lastColumn);
    }
    // From the right: the first gap below the leftmost start of what covers the columns above.
    std::sort(covered.begin(), covered.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    // With ten columns and spans 7-9, 3-7 and 0-1, the candidate goes from 9 to 6 to 2, and the
    // last span ends before it, so 2 is free.
    std::int64_t candidate = m_sheetSize.column - 1;
    for (const auto& [firstColumn, lastColumn] : covered) {
        // The spans are sorted by their last column, so those still to come end to the left of the
        // candidate too.
        if (lastColumn < candidate)
            break;
        // A span nested in an earlier one must not move the candidate back: after 5-9 gives 4, 6-8
        // alone would give 5, which is covered. A span from column 0 gives -1.
        candidate = std::min(candidate, firstColumn - 1);
    }
    return candidate;
}

ixion::abs_address_t SxFormulaAnchor::freeCell() const
{
    if (!coveredByBlock(m_position.sheet, m_position.row, m_position.column))
        return m_position;
    // A row costs another step only when it is covered from edge to edge; with "B:D" as the sole
    // reference, the last row already has a free cell if the sheet is wider than those columns.
    for (std::int64_t row = m_sheetSize.row - 1; row >= 0; --row) {
        const std::int64_t column = freeColumnIn(row);
        if (column >= 0)
            return ixion::abs_address_t(m_position.sheet, static_cast<ixion::row_t>(row),
                                        static_cast<ixion::col_t>(column));
    }
    // Reached when the blocks leave no cell of the sheet free.
    return m_position;
}
