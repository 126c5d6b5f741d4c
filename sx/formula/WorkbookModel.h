#pragma once

#include "FormulaCompiler.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ixion {
class model_context;
struct abs_address_t;
} // namespace ixion

namespace sx {

// The cells of one workbook: sheets of numbers, strings, booleans and formulas, kept in an
// ixion model and recalculated after every change, with the sheet and cell that the user has
// selected. Rows and columns count from 0.
class WorkbookModel
{
public:
    static constexpr int kRowCount = 1048576;
    static constexpr int kColumnCount = 16384;

    WorkbookModel();
    ~WorkbookModel();
    WorkbookModel(const WorkbookModel&) = delete;
    WorkbookModel& operator=(const WorkbookModel&) = delete;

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
                    FormulaCompiler::Status* status = nullptr);

    bool holdsContent(int sheet, int row, int column) const;

    ixion::model_context& model();
    const ixion::model_context& model() const;
    const FormulaCompiler& compiler() const;

private:
    void prepareForValue(const ixion::abs_address_t& address);
    void recalculate(const ixion::abs_address_t& changed, bool changedIsFormula);

    std::unique_ptr<ixion::model_context> m_model;
    std::unique_ptr<FormulaCompiler> m_compiler;
    QStringList m_sheetNames;
    int m_currentSheet = -1;
    int m_currentRow = 0;
    int m_currentColumn = 0;
};

} // namespace sx
