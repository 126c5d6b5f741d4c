/*
 * Evaluates a compiled formula for a given cell and hands the value to the engine as a token.
 * evaluate() checks the context, then takes one of two paths: a lone range reference becomes a
 * grid over the cells, anything else is run by ixion in a temporary formula cell. The stored
 * tokens are not tied to one position, so the same object can be evaluated for different cells. It
 * holds references to the engine and the workbook and must not outlive either.
 */
#include "SxIxionCompiledFormula.h"

#include "SxEvaluationBudget.h"
#include "SxFormulaAnchor.h"
#include "SxFormulaErrorCode.h"
#include "SxIxionFormulaEngine.h"
#include "SxResultToken.h"
#include "SxWorkbookModel.h"

#include <ixion/cell.hpp>
#include <ixion/exceptions.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>

#include <QString>

#include <new>

SxIxionCompiledFormula::SxIxionCompiledFormula(SxIxionFormulaEngine& engine,
                                               SxWorkbookModel& workbook,
                                               SxFormulaCompiler::Result compiled)
    : m_engine(engine)
    , m_workbook(workbook)
    , m_tokens(ixion::formula_tokens_store::create())
    , m_rangeReference(compiled.rangeReference)
    , m_range(compiled.range)
{
    // Moved last, after the initializers have read the range fields from the same result.
    m_tokens->get() = std::move(compiled.tokens);
}

void SxIxionCompiledFormula::setTargetBlank(int blank)
{
    m_targetBlank = blank;
}

HRESULT SxIxionCompiledFormula::evaluate(const HostFormulaEngine::EvaluationContext& context,
                                         HostFormulaEngine::Token** result)
{
    // The shared checks come first; their failure code is passed on unchanged.
    if (const HRESULT checked = SxTokenEngine::beginEvaluation(context, result); FAILED(checked))
        return checked;
    if (!m_workbook.contains(context.sheet, context.position1, context.position2))
        return E_INVALIDARG;

    const ixion::abs_address_t position(context.sheet, context.position1, context.position2);
    try {
        // Error values such as #REF! are ordinary tokens and return S_OK. A failing HRESULT means
        // that the evaluation itself could not be carried out.
        std::unique_ptr<SxResultToken> token =
            m_rangeReference ? rangeValue(position) : interpret(position);
        *result = m_engine.adopt(std::move(token));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const SxEvaluationBudget::Exceeded&) {
        return E_FAIL;
    } catch (const ixion::not_implemented_error&) {
        return E_NOTIMPL;
    } catch (...) {
        // ixion throws for wrong argument counts and for states it does not expect.
        return E_FAIL;
    }
}

// Anchors the references at the position, refuses what leaves the sheets or covers too many cells,
// and only then lets ixion run. The order matters: ixion must not see references outside the
// sheets.
std::unique_ptr<SxResultToken>
SxIxionCompiledFormula::interpret(const ixion::abs_address_t& position) const
{
    const ixion::model_context& model = m_workbook.model();
    const SxFormulaAnchor anchor(m_tokens->get(), position, model.get_sheet_size(),
                                 model.get_sheet_count());
    // Relative references that the evaluated cell moves off the sheets.
    if (!anchor.insideSheets())
        return SxResultToken::error(SxFormulaErrorCode::Reference);
    // Counted before the run, so an oversized formula is refused without any cell being evaluated;
    // evaluate() turns the exception into E_FAIL.
    if (anchor.cellCount() > SxEvaluationBudget::kMaximumCells)
        throw SxEvaluationBudget::Exceeded();
    // The formula is not entered into the cell it is evaluated for, so it may refer to that
    // cell: ixion evaluates the absolute references at a cell they do not cover.
    ixion::formula_cell cell(anchor.absoluteTokens());
    // The budget is started anew for each run, so one evaluation does not use up the allowance of
    // the next.
    m_workbook.budget().start();
    cell.interpret(m_workbook.model(), anchor.freeCell());
    const ixion::formula_result& value =
        cell.get_raw_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
    switch (value.get_type()) {
    case ixion::formula_result::result_type::value:
        return SxResultToken::number(value.get_value());
    case ixion::formula_result::result_type::string:
        return SxResultToken::string(QString::fromStdString(value.get_string()));
    case ixion::formula_result::result_type::error:
        return SxResultToken::error(SxFormulaErrorCode::fromIxion(value.get_error()));
    case ixion::formula_result::result_type::matrix:
        return SxResultToken::matrix(value.get_matrix());
    }
    // Reached only for a result type that the switch does not list.
    return SxResultToken::error(SxFormulaErrorCode::General);
}

std::unique_ptr<SxResultToken>
SxIxionCompiledFormula::rangeValue(const ixion::abs_address_t& position) const
{
    ixion::abs_range_t range = m_range.to_abs(position);
    // Whole columns such as A:C carry a marker in place of row numbers. It has to become real
    // rows, 0 to kRowCount - 1, before the corners are ordered and checked; whole rows are treated
    // likewise below.
    if (range.all_rows()) {
        range.first.row = 0;
        range.last.row = SxWorkbookModel::kRowCount - 1;
    }
    if (range.all_columns()) {
        range.first.column = 0;
        range.last.column = SxWorkbookModel::kColumnCount - 1;
    }
    // Puts the smaller row and column first: C5:A2 becomes A2:C5. The grid's size is last - first
    // + 1, so it relies on this order. It also makes checking the two corners enough to cover the
    // whole block.
    range.reorder();
    // A block across sheets has no single grid of values; ixion gives it its own value.
    if (range.first.sheet != range.last.sheet)
        return interpret(position);
    if (!m_workbook.contains(range.first.sheet, range.first.row, range.first.column) ||
        !m_workbook.contains(range.last.sheet, range.last.row, range.last.column))
        return SxResultToken::error(SxFormulaErrorCode::Reference);
    // No cell is read here; the grid looks values up when its elements are asked for.
    return SxResultToken::grid(m_workbook.model(), range);
}
