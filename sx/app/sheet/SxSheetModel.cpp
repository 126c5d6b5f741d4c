#include "SxSheetModel.h"

#include "SxCsvReader.h"

#include "SxGeneralFormat.h"
#include "SxWorkbookModel.h"

#include <ixion/address.hpp>
#include <ixion/cell_access.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>

#include <QLocale>

namespace {

quint64 key(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

QString errorName(ixion::formula_error_t error)
{
    const std::string_view name = ixion::get_formula_error_name(error);
    return QString::fromUtf8(name.data(), int(name.size()));
}

} // namespace

SxSheetModel::SxSheetModel(SxWorkbookModel* workbook, int sheet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_workbook(workbook)
    , m_sheet(sheet)
{}

int SxSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kVisibleRows;
}

int SxSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kVisibleColumns;
}

QString SxSheetModel::columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString SxSheetModel::displayText(int row, int column) const
{
    if (!m_workbook->holdsContent(m_sheet, row, column))
        return QString();
    const ixion::cell_access cell =
        m_workbook->model().get_cell_access(ixion::abs_address_t(m_sheet, row, column));
    try {
        switch (cell.get_value_type()) {
        case ixion::cell_value_t::numeric:
            return SxGeneralFormat::number(cell.get_numeric_value());
        case ixion::cell_value_t::boolean:
            return SxGeneralFormat::boolean(cell.get_boolean_value());
        case ixion::cell_value_t::string:
            return QString::fromUtf8(cell.get_string_value().data(),
                                     int(cell.get_string_value().size()));
        case ixion::cell_value_t::error:
            return errorName(cell.get_error_value());
        default:
            break;
        }
        if (cell.get_type() == ixion::celltype_t::formula) {
            const ixion::formula_result result = cell.get_formula_result();
            if (result.get_type() == ixion::formula_result::result_type::matrix)
                return QStringLiteral("{matrix}");
            if (result.get_type() == ixion::formula_result::result_type::error)
                return errorName(result.get_error());
        }
    } catch (const std::exception&) {
        return QStringLiteral("#VALUE!");
    }
    return QString();
}

QVariant SxSheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::EditRole)
        return m_inputs.value(key(index.row(), index.column()));
    if (role == Qt::DisplayRole)
        return displayText(index.row(), index.column());
    if (role == Qt::ToolTipRole) {
        const QString input = m_inputs.value(key(index.row(), index.column()));
        return input.startsWith(QLatin1Char('=')) ? input : QVariant();
    }
    return QVariant();
}

bool SxSheetModel::enter(int row, int column, const QString& input)
{
    if (!enterCell(row, column, input))
        return false;
    // A change may recalculate any formula of the sheet.
    emit dataChanged(this->index(0, 0), this->index(kVisibleRows - 1, kVisibleColumns - 1));
    return true;
}

bool SxSheetModel::enterCell(int row, int column, const QString& input)
{
    bool ok = false;
    const QString trimmed = input.trimmed();
    if (input.isEmpty()) {
        ok = m_workbook->clearCell(m_sheet, row, column);
    } else if (input.startsWith(QLatin1Char('=')) && input.size() > 1) {
        ok = m_workbook->setFormula(m_sheet, row, column, input.mid(1));
    } else if (trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
               trimmed.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        ok = m_workbook->setBoolean(
            m_sheet, row, column, trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    } else {
        bool isNumber = false;
        const double number = QLocale::c().toDouble(trimmed, &isNumber);
        ok = isNumber ? m_workbook->setNumber(m_sheet, row, column, number)
                      : m_workbook->setString(m_sheet, row, column, input);
    }
    if (!ok)
        return false;
    if (input.isEmpty())
        m_inputs.remove(key(row, column));
    else
        m_inputs.insert(key(row, column), input);
    return true;
}

bool SxSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return enter(index.row(), index.column(), value.toString());
}

Qt::ItemFlags SxSheetModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant SxSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    return orientation == Qt::Horizontal ? QVariant(columnName(section)) : QVariant(section + 1);
}

bool SxSheetModel::enterRefusedFormula(int row, int column, const QString& input)
{
    if (!input.startsWith(QLatin1Char('=')) || input.size() < 2)
        return false;
    SxFormulaCompiler::Status status = SxFormulaCompiler::SyntaxError;
    if (m_workbook->setFormula(m_sheet, row, column, input.mid(1), &status) ||
        !m_workbook->setRefusedFormula(m_sheet, row, column, input.mid(1), status))
        return false;
    m_inputs.insert(key(row, column), input);
    return true;
}

int SxSheetModel::loadCsv(const QString& csv, QString* error)
{
    QList<QStringList> rows;
    if (!SxCsvReader::split(csv, &rows, error))
        return -1;
    int entered = 0;
    {
        // Every cell first, then one calculation: entering a cell recalculates what depends on
        // it, which for a chain of formulas makes loading quadratic.
        SxWorkbookModel::Batch batch(*m_workbook);
        for (int row = 0; row < rows.size() && entered >= 0; ++row) {
            for (int column = 0; column < rows[row].size(); ++column) {
                const QString& field = rows[row][column];
                if (field.isEmpty())
                    continue;
                if (!enterCell(row, column, field) && !enterRefusedFormula(row, column, field)) {
                    *error =
                        tr("cell %1%2 refused: %3").arg(columnName(column)).arg(row + 1).arg(field);
                    entered = -1;
                    break;
                }
                ++entered;
            }
        }
    }
    emit dataChanged(index(0, 0), index(kVisibleRows - 1, kVisibleColumns - 1));
    return entered;
}
