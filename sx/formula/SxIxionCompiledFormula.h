#pragma once

#include "SxFormulaCompiler.h"

#include "host/base/HostFormulaEngine.h"

#include <ixion/address.hpp>
#include <ixion/formula_tokens.hpp>

#include <memory>

class SxIxionFormulaEngine;
class SxResultToken;
class SxWorkbookModel;

// A formula compiled for one cell of a workbook, evaluated by ixion without entering it into
// the workbook: relative references resolve against the evaluation's cell.
class SxIxionCompiledFormula : public HostFormulaEngine::CompiledFormula
{
public:
    SxIxionCompiledFormula(SxIxionFormulaEngine& engine, SxWorkbookModel& workbook,
                           SxFormulaCompiler::Result compiled);

    // ixion evaluates alike whether the target cell is blank; the flag is kept for hosts'
    // diagnostics.
    void setTargetBlank(int blank) override;
    int targetBlank() const { return m_targetBlank; }

    HRESULT evaluate(const HostFormulaEngine::EvaluationContext& context,
                     HostFormulaEngine::Token** result) override;

private:
    std::unique_ptr<SxResultToken> interpret(const ixion::abs_address_t& position) const;
    std::unique_ptr<SxResultToken> rangeValue(const ixion::abs_address_t& position) const;

    SxIxionFormulaEngine& m_engine;
    SxWorkbookModel& m_workbook;
    ixion::formula_tokens_store_ptr_t m_tokens;
    bool m_rangeReference;
    ixion::range_t m_range;
    int m_targetBlank = 0;
};
