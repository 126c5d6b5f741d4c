/*
 * Holds one formula value, either a single value or an array, with the header saying which kind it
 * is. Arrays have three sources: an ixion matrix, a range of cells read from the model on demand,
 * or a list of ready tokens. columns(), rows() and element() hide the difference, and check for
 * the list first, because its header also says matrix or grid. The setters are shared by the
 * factories and by the scratch token that element() refills.
 */
#include "SxResultToken.h"

#include "SxFormulaErrorCode.h"

#include <ixion/cell_access.hpp>
#include <ixion/model_context.hpp>

#include <cmath>

// May come back as an error token: setNumber() turns infinities and NaN into #NUM!.
std::unique_ptr<SxResultToken> SxResultToken::number(double value)
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->setNumber(value);
    return token;
}

std::unique_ptr<SxResultToken> SxResultToken::string(const QString& text)
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->setString(text);
    return token;
}

std::unique_ptr<SxResultToken> SxResultToken::boolean(bool value)
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->setBoolean(value);
    return token;
}

std::unique_ptr<SxResultToken> SxResultToken::error(std::uint32_t code)
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->setError(code);
    return token;
}

std::unique_ptr<SxResultToken> SxResultToken::blank()
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->setBlank();
    return token;
}

std::unique_ptr<SxResultToken> SxResultToken::matrix(ixion::matrix values)
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->header = HostFormulaEngine::MatrixKind;
    token->m_matrix = std::make_unique<ixion::matrix>(std::move(values));
    return token;
}

// Keeps a pointer to the model and copies no cells, so the model must outlive the token, and later
// changes to the cells show up in its elements. The range must be ordered and on one sheet, as
// element() uses only the first corner's sheet.
std::unique_ptr<SxResultToken> SxResultToken::grid(const ixion::model_context& model,
                                                   const ixion::abs_range_t& range)
{
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->header = HostFormulaEngine::GridKind;
    token->m_model = &model;
    token->m_range = range;
    return token;
}

// Builds an array from ready tokens stored row by row: 3 columns and 2 rows need exactly 6
// elements. Returns null for any other count, for empty dimensions or for a kind that is not an
// array. The product is taken in std::size_t so that large dimensions do not overflow 32 bits.
std::unique_ptr<SxResultToken>
SxResultToken::values(std::uint32_t kind, std::int32_t columns, std::int32_t rows,
                      std::vector<std::unique_ptr<SxResultToken>> elements)
{
    if ((kind != HostFormulaEngine::MatrixKind && kind != HostFormulaEngine::GridKind) ||
        columns <= 0 || rows <= 0 ||
        elements.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return nullptr;
    std::unique_ptr<SxResultToken> token(new SxResultToken);
    token->header = kind;
    token->m_values = std::move(elements);
    token->m_valueColumns = columns;
    return token;
}

bool SxResultToken::isArray() const
{
    return kind() == HostFormulaEngine::MatrixKind || kind() == HostFormulaEngine::GridKind;
}

std::int32_t SxResultToken::columns() const
{
    if (!m_values.empty())
        return m_valueColumns;
    if (kind() == HostFormulaEngine::MatrixKind)
        return static_cast<std::int32_t>(m_matrix->col_size());
    // Both ends are included: columns 1 to 3 give 3 - 1 + 1 = 3.
    if (kind() == HostFormulaEngine::GridKind)
        return m_range.last.column - m_range.first.column + 1;
    return 0;
}

std::int32_t SxResultToken::rows() const
{
    // values() refuses a column count below 1, so the division is well defined; 6 elements in 3
    // columns give 2 rows.
    if (!m_values.empty())
        return static_cast<std::int32_t>(m_values.size()) / m_valueColumns;
    if (kind() == HostFormulaEngine::MatrixKind)
        return static_cast<std::int32_t>(m_matrix->row_size());
    if (kind() == HostFormulaEngine::GridKind)
        return m_range.last.row - m_range.first.row + 1;
    return 0;
}

// The token keeps ownership of what is returned. Matrix and cell elements share one scratch token,
// so the next call overwrites the previous element; callers must read or copy it first. Null means
// that this is no array or that the position is outside it.
const SxResultToken* SxResultToken::element(std::int32_t column, std::int32_t row, bool keepEmpty)
{
    if (!isArray() || column < 0 || row < 0 || column >= columns() || row >= rows())
        return nullptr;
    if (!m_element)
        m_element.reset(new SxResultToken);
    // Rows lie one after another: with 3 columns, column 1 of row 1 is at index 1 * 3 + 1 = 4.
    if (!m_values.empty()) {
        SxResultToken* value =
            m_values[static_cast<std::size_t>(row * m_valueColumns + column)].get();
        if (keepEmpty || value->kind() != HostFormulaEngine::BlankKind)
            return value;
        // The blank is replaced in the scratch token, not in the stored list, so a later call with
        // keepEmpty still finds it.
        m_element->setNumber(0.0);
        return m_element.get();
    }
    if (kind() == HostFormulaEngine::MatrixKind)
        m_element->setMatrixElement(
            m_matrix->get(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
    else
        m_element->setCellElement(*m_model,
                                  ixion::abs_address_t(m_range.first.sheet, m_range.first.row + row,
                                                       m_range.first.column + column),
                                  keepEmpty);
    return m_element.get();
}

void SxResultToken::setNumber(double value)
{
    // ixion lets overflows through as infinities; sheets show them as #NUM!.
    if (!std::isfinite(value)) {
        setError(SxFormulaErrorCode::Number);
        return;
    }
    header = HostFormulaEngine::NumberKind;
    m_number = value;
}

// The setters write only their own field and the header. After reuse, other fields may hold old
// values, so the kind must be checked before a value is read.
void SxResultToken::setString(const QString& text)
{
    header = HostFormulaEngine::StringKind;
    m_text = text;
}

void SxResultToken::setBoolean(bool value)
{
    header = HostFormulaEngine::BooleanKind;
    m_boolean = value;
}

void SxResultToken::setError(std::uint32_t code)
{
    // Kind and code share the header; the mask keeps a code from spilling into the kind bits.
    header = HostFormulaEngine::ErrorKind | (code & HostFormulaEngine::ErrorCodeMask);
}

void SxResultToken::setBlank()
{
    header = HostFormulaEngine::BlankKind;
}

void SxResultToken::setMatrixElement(const ixion::matrix::element& value)
{
    switch (value.type) {
    case ixion::matrix::element_type::numeric:
        setNumber(std::get<double>(value.value));
        return;
    case ixion::matrix::element_type::string: {
        const std::string_view text = std::get<std::string_view>(value.value);
        // The view need not end in a null character, so its size is passed along.
        setString(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        return;
    }
    case ixion::matrix::element_type::boolean:
        setBoolean(std::get<bool>(value.value));
        return;
    case ixion::matrix::element_type::error:
        setError(SxFormulaErrorCode::fromIxion(std::get<ixion::formula_error_t>(value.value)));
        return;
    case ixion::matrix::element_type::empty:
        setBlank();
        return;
    }
    // Covers an element type outside the listed ones.
    setBlank();
}

// Reads the cell at the moment of the call. A failed read becomes a general error in this element
// alone, so the rest of the grid can still be read.
void SxResultToken::setCellElement(const ixion::model_context& model,
                                   const ixion::abs_address_t& address, bool keepEmpty)
{
    try {
        const ixion::cell_access cell = model.get_cell_access(address);
        switch (cell.get_value_type()) {
        case ixion::cell_value_t::numeric:
            setNumber(cell.get_numeric_value());
            return;
        case ixion::cell_value_t::string: {
            const std::string_view text = cell.get_string_value();
            setString(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
            return;
        }
        case ixion::cell_value_t::boolean:
            setBoolean(cell.get_boolean_value());
            return;
        case ixion::cell_value_t::error:
            setError(SxFormulaErrorCode::fromIxion(cell.get_error_value()));
            return;
        case ixion::cell_value_t::empty:
        case ixion::cell_value_t::unknown:
            break;
        }
    } catch (const std::exception&) {
        setError(SxFormulaErrorCode::General);
        return;
    }
    // Empty and unknown cells end up here. Unless the caller wants to tell blanks apart, they
    // count as 0.
    if (keepEmpty)
        setBlank();
    else
        setNumber(0.0);
}
