/*
 * Evaluates a stored formula text by handing it to the engine with the sheet and position from the
 * context, and turns the answer into a token.
 */
#include "SxCalcCompiledFormula.h"

#include "SxCalcFormulaEngine.h"

SxCalcCompiledFormula::SxCalcCompiledFormula(SxCalcFormulaEngine& engine, const QString& text)
    : m_engine(engine)
    , m_text(text)
{}

void SxCalcCompiledFormula::setTargetBlank(int) {}

HRESULT SxCalcCompiledFormula::evaluate(const HostFormulaEngine::EvaluationContext& context,
                                        HostFormulaEngine::Token** result)
{
    if (const HRESULT checked = SxTokenEngine::beginEvaluation(context, result); FAILED(checked))
        return checked;
    const SxCalcOffice::Result answer =
        m_engine.evaluate(m_text, context.sheet, context.position1, context.position2);
    *result = m_engine.tokenFor(answer);
    // tokenFor gives null for an evaluation that was rejected or failed.
    return *result ? S_OK : E_FAIL;
}
