#pragma once

#include "host/base/HostFormulaEngine.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace sx {

class IxionCalculationServices;
class ResultToken;
class WorkbookModel;

// The host's formula engine on libixion, over the workbook that is active. The engine is its
// own core application object; the workbook link and its services exist while a workbook is
// active. Tokens refer to the workbook they came from: release them before it goes away.
class IxionFormulaEngine : public HostFormulaEngine, private HostFormulaEngine::Application
{
public:
    IxionFormulaEngine();
    ~IxionFormulaEngine() override;
    IxionFormulaEngine(const IxionFormulaEngine&) = delete;
    IxionFormulaEngine& operator=(const IxionFormulaEngine&) = delete;

    // Null while no workbook is open. The engine does not own the workbook.
    void setWorkbook(WorkbookModel* workbook);
    WorkbookModel* workbook() const;

    // Tokens handed out and not yet released.
    std::size_t liveTokenCount() const { return m_tokens.size(); }
    Token* adopt(std::unique_ptr<ResultToken> token);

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
    ResultToken* liveArray(const Token& token, std::uint32_t kind) const;
    HRESULT arrayBounds(const Token& token, std::uint32_t kind, std::int32_t* columns,
                        std::int32_t* rows) const;

    std::unique_ptr<IxionCalculationServices> m_services;
    std::unordered_map<const Token*, std::unique_ptr<ResultToken>> m_tokens;
};

} // namespace sx
