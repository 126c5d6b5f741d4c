#pragma once

#include "host/base/HostFormulaEngine.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

class SxIxionCalculationServices;
class SxResultToken;
class SxWorkbookModel;

// The host's formula engine on libixion, over the workbook that is active. The engine is its
// own core application object; the workbook link and its services exist while a workbook is
// active. Tokens refer to the workbook they came from: release them before it goes away.
class SxIxionFormulaEngine : public HostFormulaEngine, private HostFormulaEngine::Application
{
public:
    SxIxionFormulaEngine();
    ~SxIxionFormulaEngine() override;
    SxIxionFormulaEngine(const SxIxionFormulaEngine&) = delete;
    SxIxionFormulaEngine& operator=(const SxIxionFormulaEngine&) = delete;

    // Null while no workbook is open. The engine does not own the workbook.
    void setWorkbook(SxWorkbookModel* workbook);
    SxWorkbookModel* workbook() const;

    // Tokens handed out and not yet released.
    std::size_t liveTokenCount() const { return m_tokens.size(); }
    Token* adopt(std::unique_ptr<SxResultToken> token);

    HostFormulaEngine::Application* coreApplication() override;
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
    HostFormulaEngine::Workbook* activeWorkbook() override;
    // The live array token of that kind behind `token`, or null.
    SxResultToken* liveArray(const Token& token, std::uint32_t kind) const;
    HRESULT arrayBounds(const Token& token, std::uint32_t kind, std::int32_t* columns,
                        std::int32_t* rows) const;

    std::unique_ptr<SxIxionCalculationServices> m_services;
    std::unordered_map<const Token*, std::unique_ptr<SxResultToken>> m_tokens;
};
