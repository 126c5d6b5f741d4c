#pragma once

#include "host/base/HostFormulaEngine.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

class SxResultToken;
class SxWorkbookModel;

// What sx's formula engines share: the workbook they calculate in, the result tokens they hand
// out, and the conversions of tokens to text, variants and formatted values.
class SxTokenEngine : public HostFormulaEngine
{
public:
    SxTokenEngine();
    ~SxTokenEngine() override;
    SxTokenEngine(const SxTokenEngine&) = delete;
    SxTokenEngine& operator=(const SxTokenEngine&) = delete;

    // Null while no workbook is open. The engine does not own the workbook.
    virtual void setWorkbook(SxWorkbookModel* workbook) = 0;
    virtual SxWorkbookModel* workbook() const = 0;

    // What every evaluation checks first: a place for the result, which it clears, and a mode
    // this host evaluates in. S_OK when the evaluation may go on.
    static HRESULT beginEvaluation(const EvaluationContext& context, Token** result);

    // Tokens handed out and not yet released.
    std::size_t liveTokenCount() const { return m_tokens.size(); }
    Token* adopt(std::unique_ptr<SxResultToken> token);

    HRESULT releaseToken(Token* token) override;
    bool tokenToText(const Token& token, QString* text) override;
    HRESULT tokenToVariant(const Token* token, VARIANT* value) override;
    QString builtInFormat(int index) override;
    HRESULT formatValue(const VARIANT& value, const QString& format, QString* text) override;
    HRESULT matrixBounds(const Token& matrix, std::int32_t* columns, std::int32_t* rows) override;
    const Token* matrixElement(const Token& matrix, std::int32_t column, std::int32_t row) override;
    HRESULT gridBounds(const Token& grid, std::int32_t* columns, std::int32_t* rows) override;
    // Grids of this host are blocks of cells, so their empty cells are real blank elements.
    bool gridKeepsEmpty(const Token& grid) override;
    const Token* gridElement(const Token& grid, std::int32_t column, std::int32_t row) override;
    const Token* gridElementKeepingEmpty(const Token& grid, std::int32_t column,
                                         std::int32_t row) override;

private:
    // The live array token of that kind behind `token`, or null.
    SxResultToken* liveArray(const Token& token, std::uint32_t kind) const;
    HRESULT arrayBounds(const Token& token, std::uint32_t kind, std::int32_t* columns,
                        std::int32_t* rows) const;

    std::unordered_map<const Token*, std::unique_ptr<SxResultToken>> m_tokens;
};
