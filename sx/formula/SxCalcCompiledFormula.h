#pragma once

#include "host/base/HostFormulaEngine.h"

#include <QString>

class SxCalcFormulaEngine;

// A formula for one cell, kept as text until the office evaluates it.
class SxCalcCompiledFormula : public HostFormulaEngine::CompiledFormula
{
public:
    SxCalcCompiledFormula(SxCalcFormulaEngine& engine, const QString& text);

    // The office evaluates alike whether the target cell is blank.
    void setTargetBlank(int blank) override;
    HRESULT evaluate(const HostFormulaEngine::EvaluationContext& context,
                     HostFormulaEngine::Token** result) override;

private:
    SxCalcFormulaEngine& m_engine;
    QString m_text;
};
