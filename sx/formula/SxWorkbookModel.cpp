/*
 * Keeps cells in an ixion model and recalculates the formulas that a change reaches. The setters
 * check the coordinates, unregister any old formula, write the cell, record the entry and report
 * the change through changed. That fills m_modified and m_dirtyFormulas and calculates at once,
 * unless a Batch is open. calculate sorts the affected cells, resets them, checks them for cycles
 * and then interprets them in that order. Beside the model, m_entries keeps what was entered, for
 * entries, while an observer is told of each entry as it is recorded.
 */
#include "SxWorkbookModel.h"

#include "SxFormulaAnchor.h"
#include "SxFormulaErrorCode.h"

#include <ixion/address.hpp>
#include <ixion/cell.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/matrix.hpp>
#include <ixion/model_context.hpp>

#include <QThread>

#include <cmath>

namespace {

// Reserved address space; only the pages a sort touches are used.
constexpr unsigned kSortStackBytes = 1024u * 1024u * 1024u;

// A formula entered into one cell shows the top-left element of an array result; ixion's
// cell access cannot read an array result from a single cell.
void keepTopLeftElement(ixion::formula_cell& cell)
{
    // With this policy a missing result throws instead of waiting; interpret catches it and turns
    // it into an error value.
    const ixion::formula_result& result =
        cell.get_raw_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
    if (result.get_type() != ixion::formula_result::result_type::matrix)
        return;
    const ixion::matrix& values = result.get_matrix();
    // A matrix without elements has no top-left one to read, so the cell gets an error instead.
    if (values.row_size() == 0 || values.col_size() == 0) {
        cell.set_result_cache(ixion::formula_result(ixion::formula_error_t::invalid_value_type));
        return;
    }
    // `values` refers to the cached result that set_result_cache replaces, so the element is taken
    // out first.
    const ixion::matrix::element element = values.get(0, 0);
    switch (element.type) {
    case ixion::matrix::element_type::numeric:
        cell.set_result_cache(ixion::formula_result(std::get<double>(element.value)));
        return;
    // Booleans are stored as the numbers 1 and 0.
    case ixion::matrix::element_type::boolean:
        cell.set_result_cache(ixion::formula_result(std::get<bool>(element.value) ? 1.0 : 0.0));
        return;
    case ixion::matrix::element_type::string:
        // A string_view owns no text, so the string is copied before the cached matrix is
        // replaced.
        cell.set_result_cache(
            ixion::formula_result(std::string(std::get<std::string_view>(element.value))));
        return;
    case ixion::matrix::element_type::error:
        cell.set_result_cache(
            ixion::formula_result(std::get<ixion::formula_error_t>(element.value)));
        return;
    case ixion::matrix::element_type::empty:
        cell.set_result_cache(ixion::formula_result(0.0));
        return;
    }
}

ixion::formula_error_t errorOfRefusal(SxFormulaCompiler::Status status)
{
    switch (status) {
    case SxFormulaCompiler::OutsideTheSheets:
        return ixion::formula_error_t::ref_result_not_available;
    case SxFormulaCompiler::UnknownFunction:
    case SxFormulaCompiler::UnsupportedFunction:
        return ixion::formula_error_t::name_not_found;
    // Any other refusal, a syntax error included, becomes the general error.
    default:
        return ixion::formula_error_t::general_error;
    }
}

} // namespace

SxWorkbookModel::Batch::Batch(SxWorkbookModel& workbook)
    : m_workbook(workbook)
{
    // A depth rather than a flag lets batches nest: with two open it goes 2, 1, 0, and only the
    // step to 0 calculates. The workbook must outlive the batch.
    ++m_workbook.m_batchDepth;
}

SxWorkbookModel::Batch::~Batch()
{
    if (--m_workbook.m_batchDepth == 0)
        m_workbook.calculate();
}

// Members are initialized in the order the header declares them, so m_model must stay declared
// before m_compiler, which is built on it.
SxWorkbookModel::SxWorkbookModel()
    : m_model(std::make_unique<ixion::model_context>(ixion::rc_size_t(kRowCount, kColumnCount)))
    , m_budget(std::make_unique<SxEvaluationBudget>())
    , m_compiler(std::make_unique<SxFormulaCompiler>(*m_model))
{
    // The model receives a bare pointer; m_budget keeps the ownership and must not be replaced
    // while formulas can still be interpreted.
    m_model->set_session_handler_factory(m_budget.get());
}

// Defined here, where ixion::model_context is a complete type, as the unique_ptr needs to delete
// it.
SxWorkbookModel::~SxWorkbookModel() = default;

int SxWorkbookModel::addSheet(const QString& name)
{
    // Names are compared without regard to case: after "Data", "DATA" is refused.
    if (name.isEmpty() || m_sheetNames.contains(name, Qt::CaseInsensitive))
        return -1;
    // Model and name list are appended to together, so a sheet's position in m_sheetNames is also
    // its index in the model.
    m_model->append_sheet(name.toStdString());
    m_sheetNames.append(name);
    Entry entry;
    entry.kind = Entry::Sheet;
    entry.sheet = m_sheetNames.size() - 1;
    entry.text = name;
    // Told before the first sheet becomes current, so an observer still sees currentSheet() as -1
    // for that one.
    if (m_entryObserver)
        m_entryObserver(entry);
    if (m_currentSheet < 0)
        m_currentSheet = 0;
    return m_sheetNames.size() - 1;
}

int SxWorkbookModel::sheetCount() const
{
    return m_sheetNames.size();
}

QString SxWorkbookModel::sheetName(int sheet) const
{
    // An index out of range gives an empty string.
    return m_sheetNames.value(sheet);
}

bool SxWorkbookModel::setCurrentSheet(int sheet)
{
    if (sheet < 0 || sheet >= sheetCount())
        return false;
    m_currentSheet = sheet;
    return true;
}

bool SxWorkbookModel::setCurrentCell(int row, int column)
{
    // Only the bounds are checked, so a cell can be selected before any sheet exists.
    if (row < 0 || row >= kRowCount || column < 0 || column >= kColumnCount)
        return false;
    m_currentRow = row;
    m_currentColumn = column;
    return true;
}

bool SxWorkbookModel::contains(int sheet, int row, int column) const
{
    return sheet >= 0 && sheet < sheetCount() && row >= 0 && row < kRowCount && column >= 0 &&
           column < kColumnCount;
}

bool SxWorkbookModel::setNumber(int sheet, int row, int column, double value)
{
    // NaN and the infinities are refused before anything is touched, so the cell keeps its old
    // content.
    if (!contains(sheet, row, column) || !std::isfinite(value))
        return false;
    const ixion::abs_address_t address(sheet, row, column);
    prepareForValue(address);
    m_model->set_numeric_cell(address, value);
    record({Entry::Number, sheet, row, column, value, false, QString()});
    // False, because a plain value needs no interpretation itself; only the formulas that depend
    // on it do.
    changed(address, false);
    return true;
}

bool SxWorkbookModel::setString(int sheet, int row, int column, const QString& text)
{
    if (!contains(sheet, row, column))
        return false;
    const ixion::abs_address_t address(sheet, row, column);
    prepareForValue(address);
    m_model->set_string_cell(address, text.toStdString());
    record({Entry::String, sheet, row, column, 0.0, false, text});
    changed(address, false);
    return true;
}

bool SxWorkbookModel::setBoolean(int sheet, int row, int column, bool value)
{
    if (!contains(sheet, row, column))
        return false;
    const ixion::abs_address_t address(sheet, row, column);
    prepareForValue(address);
    m_model->set_boolean_cell(address, value);
    record({Entry::Boolean, sheet, row, column, 0.0, value, QString()});
    changed(address, false);
    return true;
}

bool SxWorkbookModel::clearCell(int sheet, int row, int column)
{
    if (!contains(sheet, row, column))
        return false;
    const ixion::abs_address_t address(sheet, row, column);
    prepareForValue(address);
    m_model->empty_cell(address);
    // The Empty kind makes record erase the stored entry, while the observer is still told of the
    // clearing.
    record({Entry::Empty, sheet, row, column, 0.0, false, QString()});
    changed(address, false);
    return true;
}

bool SxWorkbookModel::setFormula(int sheet, int row, int column, const QString& formula,
                                 SxFormulaCompiler::Status* status)
{
    // Set in advance so that a cell outside the workbook, for which the compiler never runs, still
    // reports a failure.
    if (status)
        *status = SxFormulaCompiler::SyntaxError;
    if (!contains(sheet, row, column))
        return false;
    const ixion::abs_address_t address(sheet, row, column);
    // Compiling comes before any change, so a refused formula leaves the old cell and its
    // registration alone.
    SxFormulaCompiler::Result compiled =
        m_compiler->compile(std::u16string_view(reinterpret_cast<const char16_t*>(formula.utf16()),
                                                static_cast<std::size_t>(formula.size())),
                            address);
    if (status)
        *status = compiled.status;
    if (compiled.status != SxFormulaCompiler::Compiled)
        return false;
    prepareForValue(address);
    // Recorded before registration, so a formula whose registration fails is still listed by
    // entries.
    record({Entry::Formula, sheet, row, column, 0.0, false, formula});
    ixion::formula_cell* cell = m_model->set_formula_cell(address, std::move(compiled.tokens));
    try {
        ixion::register_formula_cell(*m_model, address, cell);
    } catch (const std::exception&) {
        // The cell keeps its formula and shows an error; what it refers to cannot reach it.
        cell->set_result_cache(ixion::formula_result(ixion::formula_error_t::general_error));
        // False keeps this change from queuing the cell in m_dirtyFormulas, where interpreting it
        // would replace the error just set. Formulas that refer to it are still recalculated.
        changed(address, false);
        return true;
    }
    // True, since a new formula has no result until it has been interpreted.
    changed(address, true);
    return true;
}

bool SxWorkbookModel::setRefusedFormula(int sheet, int row, int column, const QString& formula,
                                        SxFormulaCompiler::Status status)
{
    if (!contains(sheet, row, column))
        return false;
    const ixion::abs_address_t address(sheet, row, column);
    const ixion::formula_error_t error = errorOfRefusal(status);
    prepareForValue(address);
    try {
        ixion::formula_cell* cell = m_model->set_formula_cell(
            address, ixion::create_formula_error_tokens(*m_model, formula.toStdString(),
                                                        ixion::get_formula_error_name(error)));
        // Referring to nothing, it is safe from cycles; unchecked, it would make ixion answer
        // #REF! for every formula that refers to it.
        cell->check_circular(*m_model, address);
        // The result is set by hand because the cell is reported below as a plain value, not as a
        // formula to interpret.
        cell->set_result_cache(ixion::formula_result(error));
    } catch (const std::exception&) {
        // If the error cell cannot be built, the error's name is stored as ordinary text, so the
        // cell still shows it.
        m_model->set_string_cell(address, ixion::get_formula_error_name(error));
    }
    record({Entry::Formula, sheet, row, column, 0.0, false, formula});
    changed(address, false);
    return true;
}

bool SxWorkbookModel::holdsContent(int sheet, int row, int column) const
{
    // The bounds check comes first, so the model is never asked about an address outside the
    // sheets.
    return contains(sheet, row, column) &&
           !m_model->is_empty(ixion::abs_address_t(sheet, row, column));
}

std::vector<SxWorkbookModel::Entry> SxWorkbookModel::entries() const
{
    std::vector<Entry> all;
    all.reserve(static_cast<std::size_t>(m_sheetNames.size()) + m_entries.size());
    // Sheets come first so that replaying the list creates each sheet before the cells on it. The
    // cells follow by sheet, row and column, the order of the map's key.
    for (int sheet = 0; sheet < m_sheetNames.size(); ++sheet)
        all.push_back({Entry::Sheet, sheet, 0, 0, 0.0, false, m_sheetNames[sheet]});
    for (const auto& cell : m_entries)
        all.push_back(cell.second);
    return all;
}

void SxWorkbookModel::setEntryObserver(EntryObserver observer)
{
    m_entryObserver = std::move(observer);
}

void SxWorkbookModel::record(Entry entry)
{
    const auto key = std::make_tuple(entry.sheet, entry.row, entry.column);
    // m_entries holds only cells with content: an empty one is removed, and a second entry for the
    // same cell replaces the first.
    if (entry.kind == Entry::Empty)
        m_entries.erase(key);
    else
        m_entries[key] = entry;
    // Runs before the caller reports the change, so results that depend on this cell are still the
    // old ones. For setFormula even the cell itself is not yet written to the model.
    if (m_entryObserver)
        m_entryObserver(entry);
}

ixion::model_context& SxWorkbookModel::model()
{
    return *m_model;
}

const ixion::model_context& SxWorkbookModel::model() const
{
    return *m_model;
}

const SxFormulaCompiler& SxWorkbookModel::compiler() const
{
    return *m_compiler;
}

SxEvaluationBudget& SxWorkbookModel::budget()
{
    return *m_budget;
}

void SxWorkbookModel::prepareForValue(const ixion::abs_address_t& address)
{
    // A formula that is replaced must stop listening to the cells it referred to.
    try {
        // This has to happen before the model overwrites the cell, while the old formula is still
        // there to tell which cells it listened to.
        ixion::unregister_formula_cell(*m_model, address);
    } catch (const std::exception&) {
        // A formula whose registration failed has nothing to unregister.
    }
}

void SxWorkbookModel::changed(const ixion::abs_address_t& address, bool isFormula)
{
    // If B1 is =A1, a number entered in A1 puts A1 in m_modified and the sort finds B1 from it. A
    // formula entered in B1 goes into both sets: m_modified reaches the cells that refer to B1,
    // and m_dirtyFormulas gets B1 itself calculated.
    m_modified.insert(ixion::abs_range_t(address));
    if (isFormula)
        m_dirtyFormulas.insert(ixion::abs_range_t(address));
    if (m_batchDepth == 0)
        calculate();
}

std::vector<ixion::abs_range_t> SxWorkbookModel::sortedDirtyCells()
{
    // ixion sorts depth first by recursion, a few dozen bytes of stack per cell of a chain of
    // dependencies: 8 MB end at about 170,000 cells. The sort runs on a thread of its own with
    // a stack for chains of millions, while this one waits.
    std::vector<ixion::abs_range_t> order;
    // Tells a failed sort from one that succeeded with nothing to calculate.
    bool sorted = false;
    const auto sort = [&] {
        // An exception leaving a thread's function would end the program, so it is caught in here
        // and shows only as `sorted` staying false.
        try {
            order = ixion::query_and_sort_dirty_cells(*m_model, m_modified, &m_dirtyFormulas);
            sorted = true;
        } catch (const std::exception&) {
        }
    };
    std::unique_ptr<QThread> sorter(QThread::create(sort));
    sorter->setStackSize(kSortStackBytes);
    sorter->start();
    // The lambda writes to this function's locals by reference. Waiting keeps them alive for it
    // and lets them be read afterwards without a lock.
    sorter->wait();
    if (!sorter->isFinished())
        sort(); // no thread could be started: the short chains of typing fit this stack
    if (sorted)
        return order;
    // Without an order the entered formulas are still calculated, each on its own.
    return std::vector<ixion::abs_range_t>(m_dirtyFormulas.begin(), m_dirtyFormulas.end());
}

void SxWorkbookModel::calculate()
{
    // Ending a batch in which nothing changed stops here and is not counted as a pass.
    if (m_modified.empty() && m_dirtyFormulas.empty())
        return;
    ++m_calculationCount;
    const std::vector<ixion::abs_range_t> order = sortedDirtyCells();
    // Cleared only after the sort, which reads both sets and falls back on m_dirtyFormulas when it
    // fails.
    m_modified.clear();
    m_dirtyFormulas.clear();

    // calculate_sorted_cells would stop at the first formula that throws (ixion throws for
    // wrong argument counts) and leave the rest without results; here each cell that throws
    // gets an error and the others are still calculated.
    std::vector<std::pair<ixion::formula_cell*, ixion::abs_address_t>> cells;
    cells.reserve(order.size());
    for (const ixion::abs_range_t& range : order) {
        // An address without a formula gives null and is dropped, so only formula cells go on.
        if (ixion::formula_cell* cell = m_model->get_formula_cell(range.first))
            cells.emplace_back(cell, range.first);
    }
    // All cells are reset before any is interpreted, so none can pick up a result left from the
    // previous pass.
    for (auto& entry : cells)
        entry.first->reset();
    // Runs parallel to `cells`: failed[i] belongs to cells[i].
    std::vector<bool> failed(cells.size(), false);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        try {
            // The check is a pass of its own because a formula that refers to an unchecked cell
            // would get #REF!.
            cells[i].first->check_circular(*m_model, cells[i].second);
        } catch (const std::exception&) {
            failed[i] = true;
        }
    }
    // Relies on the sorted order: with B1 as =A1 and C1 as =B1, B1 gets its result before C1 reads
    // it. The index also finds the matching flag in `failed`.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto& [cell, address] = cells[i];
        if (failed[i])
            cell->set_result_cache(ixion::formula_result(ixion::formula_error_t::general_error));
        else
            interpret(*cell, address);
    }
}

void SxWorkbookModel::interpret(ixion::formula_cell& cell, const ixion::abs_address_t& address)
{
    // Counts attempts, so a formula that then fails is included, but not one that calculate gave
    // an error after its cycle check.
    ++m_interpretationCount;
    try {
        const SxFormulaAnchor anchor(cell.get_tokens()->get(), address, m_model->get_sheet_size(),
                                     m_model->get_sheet_count());
        // Throwing the budget's own exception before any calculation gives an oversized formula
        // the same error as one that runs over its budget midway.
        if (anchor.cellCount() > SxEvaluationBudget::kMaximumCells)
            throw SxEvaluationBudget::Exceeded();
        // Started for each cell, so one costly formula does not use up what the next may spend.
        m_budget->start();
        cell.interpret(*m_model, address);
        // Stays inside the try because reading the result can throw too.
        keepTopLeftElement(cell);
    } catch (const SxEvaluationBudget::Exceeded&) {
        // Handlers are tried in order, so this one stands before the general one to give an
        // exceeded budget an error of its own.
        cell.set_result_cache(ixion::formula_result(ixion::formula_error_t::invalid_value_type));
    } catch (const std::exception&) {
        cell.set_result_cache(ixion::formula_result(ixion::formula_error_t::general_error));
    }
}
