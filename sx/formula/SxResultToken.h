#pragma once

#include "host/base/HostFormulaEngine.h"

#include <ixion/address.hpp>
#include <ixion/matrix.hpp>

#include <QString>

#include <memory>
#include <vector>

namespace ixion {
class model_context;
}

// A result token of this host: the public header word (kind, and for errors the error code)
// followed by the value. Arrays hold an element slot that every element access refills.
class SxResultToken : public HostFormulaEngine::Token
{
public:
    static std::unique_ptr<SxResultToken> number(double value);
    static std::unique_ptr<SxResultToken> string(const QString& text);
    static std::unique_ptr<SxResultToken> boolean(bool value);
    static std::unique_ptr<SxResultToken> error(std::uint32_t code);
    static std::unique_ptr<SxResultToken> blank();
    static std::unique_ptr<SxResultToken> matrix(ixion::matrix values);
    // The cells of `range` (on one sheet), read from the model when an element is asked for.
    static std::unique_ptr<SxResultToken> grid(const ixion::model_context& model,
                                               const ixion::abs_range_t& range);

    // A matrix or grid of values computed elsewhere, row by row; a grid's blank elements read as
    // 0 unless empty elements are kept. Null unless the kind is an array kind and the element
    // count matches.
    static std::unique_ptr<SxResultToken>
    values(std::uint32_t kind, std::int32_t columns, std::int32_t rows,
           std::vector<std::unique_ptr<SxResultToken>> elements);

    std::uint32_t kind() const { return HostFormulaEngine::kindOf(*this); }
    bool isArray() const;
    double numberValue() const { return m_number; }
    bool booleanValue() const { return m_boolean; }
    const QString& text() const { return m_text; }
    std::uint32_t errorCode() const { return HostFormulaEngine::errorCodeOf(*this); }

    std::int32_t columns() const;
    std::int32_t rows() const;
    // Null outside the bounds. For a grid, `keepEmpty` answers blank elements for empty cells;
    // otherwise an empty cell reads as the number 0, the value a formula sees in it.
    const SxResultToken* element(std::int32_t column, std::int32_t row, bool keepEmpty);

    void setNumber(double value);
    void setString(const QString& text);
    void setBoolean(bool value);
    void setError(std::uint32_t code);
    void setBlank();

private:
    SxResultToken() = default;
    void setMatrixElement(const ixion::matrix::element& value);
    void setCellElement(const ixion::model_context& model, const ixion::abs_address_t& address,
                        bool keepEmpty);

    double m_number = 0.0;
    bool m_boolean = false;
    QString m_text;
    std::unique_ptr<ixion::matrix> m_matrix;
    const ixion::model_context* m_model = nullptr;
    ixion::abs_range_t m_range;
    std::unique_ptr<SxResultToken> m_element;
    std::vector<std::unique_ptr<SxResultToken>> m_values;
    std::int32_t m_valueColumns = 0;
};
