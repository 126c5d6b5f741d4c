#pragma once

#include "SxEvaluationBudget.h"
#include "SxFormulaCompiler.h"

#include <ixion/address.hpp>

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace ixion {
class formula_cell;
class model_context;
} // namespace ixion

// The cells of one workbook: sheets of numbers, strings, booleans and formulas, kept in an
// ixion model and recalculated after every change (or once after a batch of changes), with the
// sheet and cell that the user has selected. Rows and columns count from 0. No exception of
// ixion's leaves it: a formula that ixion fails on shows an error value.
class SxWorkbookModel
{
public:
    // While one exists, changes are only collected; when the last one ends, the cells they
    // affect are calculated once, together.
    class Batch
    {
    public:
        explicit Batch(SxWorkbookModel& workbook);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SxWorkbookModel& m_workbook;
    };

    // What was entered into a cell, or a sheet that was added (its name in `text`), for a
    // second engine that keeps its own copy of the workbook.
    struct Entry
    {
        enum Kind
        {
            Empty,
            Number,
            String,
            Boolean,
            Formula,
            Sheet
        };
        Kind kind = Empty;
        int sheet = 0;
        int row = 0;
        int column = 0;
        double number = 0.0;
        bool boolean = false;
        QString text;
    };
    using EntryObserver = std::function<void(const Entry&)>;

    static constexpr int kRowCount = 1048576;
    static constexpr int kColumnCount = 16384;

    SxWorkbookModel();
    ~SxWorkbookModel();
    SxWorkbookModel(const SxWorkbookModel&) = delete;
    SxWorkbookModel& operator=(const SxWorkbookModel&) = delete;

    // The new sheet's index, or -1 when the name is empty or taken. The first sheet becomes the
    // current one.
    int addSheet(const QString& name);
    int sheetCount() const;
    QString sheetName(int sheet) const;

    // -1 while the workbook has no sheet.
    int currentSheet() const { return m_currentSheet; }
    bool setCurrentSheet(int sheet);
    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    bool setCurrentCell(int row, int column);

    bool contains(int sheet, int row, int column) const;

    // Each answers false, leaving the cell as it was, for a cell outside the workbook.
    bool setNumber(int sheet, int row, int column, double value);
    bool setString(int sheet, int row, int column, const QString& text);
    bool setBoolean(int sheet, int row, int column, bool value);
    bool clearCell(int sheet, int row, int column);
    // Also false, with the compiler's status in `status`, for a formula the compiler refuses.
    bool setFormula(int sheet, int row, int column, const QString& formula,
                    SxFormulaCompiler::Status* status = nullptr);

    // Keeps a formula that the compiler refused with `status` as a cell showing an error value:
    // #REF! for a reference outside the sheets, #NAME? for a function ixion lacks, #ERR!
    // otherwise. Nothing refers to it until it is replaced. False outside the workbook.
    bool setRefusedFormula(int sheet, int row, int column, const QString& formula,
                           SxFormulaCompiler::Status status);

    bool holdsContent(int sheet, int row, int column) const;

    // Every sheet, then every cell that holds content, as entered (refused formulas too).
    std::vector<Entry> entries() const;
    // Told of each sheet added and each cell entered or cleared from now on; one at a time.
    void setEntryObserver(EntryObserver observer);

    ixion::model_context& model();
    const ixion::model_context& model() const;
    const SxFormulaCompiler& compiler() const;
    // What each evaluation may cost, for the cells and for calculateFormula alike.
    SxEvaluationBudget& budget();

    // Calculation passes, and formula cells interpreted, since the workbook was made.
    std::size_t calculationCount() const { return m_calculationCount; }
    std::size_t interpretationCount() const { return m_interpretationCount; }

private:
    void prepareForValue(const ixion::abs_address_t& address);
    void record(Entry entry);
    void changed(const ixion::abs_address_t& address, bool isFormula);
    void calculate();
    std::vector<ixion::abs_range_t> sortedDirtyCells();
    void interpret(ixion::formula_cell& cell, const ixion::abs_address_t& address);

    std::unique_ptr<ixion::model_context> m_model;
    std::unique_ptr<SxEvaluationBudget> m_budget;
    std::unique_ptr<SxFormulaCompiler> m_compiler;
    ixion::abs_range_set_t m_modified;
    ixion::abs_range_set_t m_dirtyFormulas;
    int m_batchDepth = 0;
    std::size_t m_calculationCount = 0;
    std::size_t m_interpretationCount = 0;
    QStringList m_sheetNames;
    std::map<std::tuple<int, int, int>, Entry> m_entries;
    EntryObserver m_entryObserver;
    int m_currentSheet = -1;
    int m_currentRow = 0;
    int m_currentColumn = 0;
};
