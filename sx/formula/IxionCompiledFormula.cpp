#include "IxionCompiledFormula.h"

#include "EvaluationBudget.h"
#include "FormulaAnchor.h"
#include "FormulaErrorCode.h"
#include "IxionFormulaEngine.h"
#include "ResultToken.h"
#include "WorkbookModel.h"

#include <ixion/cell.hpp>
#include <ixion/exceptions.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>

#include <QString>

#include <new>

namespace sx {

IxionCompiledFormula::IxionCompiledFormula(IxionFormulaEngine& engine, WorkbookModel& workbook,
                                           FormulaCompiler::Result compiled)
    : m_engine(engine)
    , m_workbook(workbook)
    , m_tokens(ixion::formula_tokens_store::create())
    , m_rangeReference(compiled.rangeReference)
    , m_range(compiled.range)
{
    m_tokens->get() = std::move(compiled.tokens);
}

void IxionCompiledFormula::setTargetBlank(int blank)
{
    m_targetBlank = blank;
}

HRESULT IxionCompiledFormula::evaluate(const HostFormulaEngine::EvaluationContext& context,
                                       HostFormulaEngine::Token** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (context.mode != HostFormulaEngine::EvaluateInUsedCell &&
        context.mode != HostFormulaEngine::EvaluateInBlankCell)
        return E_INVALIDARG;
    if (!m_workbook.contains(context.sheet, context.position1, context.position2))
        return E_INVALIDARG;

    const ixion::abs_address_t position(context.sheet, context.position1, context.position2);
    try {
        std::unique_ptr<ResultToken> token =
            m_rangeReference ? rangeValue(position) : interpret(position);
        *result = m_engine.adopt(std::move(token));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const EvaluationBudget::Exceeded&) {
        return E_FAIL;
    } catch (const ixion::not_implemented_error&) {
        return E_NOTIMPL;
    } catch (...) {
        // ixion throws for wrong argument counts and for states it does not expect.
        return E_FAIL;
    }
}

std::unique_ptr<ResultToken>
IxionCompiledFormula::interpret(const ixion::abs_address_t& position) const
{
    const ixion::model_context& model = m_workbook.model();
    const FormulaAnchor anchor(m_tokens->get(), position, model.get_sheet_size(),
                               model.get_sheet_count());
    // Relative references that the evaluated cell moves off the sheets.
    if (!anchor.insideSheets())
        return ResultToken::error(FormulaErrorCode::Reference);
    if (anchor.cellCount() > EvaluationBudget::kMaximumCells)
        throw EvaluationBudget::Exceeded();
    // The formula is not entered into the cell it is evaluated for, so it may refer to that
    // cell: ixion evaluates the absolute references at a cell they do not cover.
    ixion::formula_cell cell(anchor.absoluteTokens());
    m_workbook.budget().start();
    cell.interpret(m_workbook.model(), anchor.freeCell());
    const ixion::formula_result& value =
        cell.get_raw_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
    switch (value.get_type()) {
    case ixion::formula_result::result_type::value:
        return ResultToken::number(value.get_value());
    case ixion::formula_result::result_type::string:
        return ResultToken::string(QString::fromStdString(value.get_string()));
    case ixion::formula_result::result_type::error:
        return ResultToken::error(FormulaErrorCode::fromIxion(value.get_error()));
    case ixion::formula_result::result_type::matrix:
        return ResultToken::matrix(value.get_matrix());
    }
    return ResultToken::error(FormulaErrorCode::General);
}

std::unique_ptr<ResultToken>
IxionCompiledFormula::rangeValue(const ixion::abs_address_t& position) const
{
    ixion::abs_range_t range = m_range.to_abs(position);
    if (range.all_rows()) {
        range.first.row = 0;
        range.last.row = WorkbookModel::kRowCount - 1;
    }
    if (range.all_columns()) {
        range.first.column = 0;
        range.last.column = WorkbookModel::kColumnCount - 1;
    }
    range.reorder();
    // A block across sheets has no single grid of values; ixion gives it its own value.
    if (range.first.sheet != range.last.sheet)
        return interpret(position);
    if (!m_workbook.contains(range.first.sheet, range.first.row, range.first.column) ||
        !m_workbook.contains(range.last.sheet, range.last.row, range.last.column))
        return ResultToken::error(FormulaErrorCode::Reference);
    return ResultToken::grid(m_workbook.model(), range);
}

} // namespace sx
