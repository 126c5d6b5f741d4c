#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPoint>

class SxWorkbookModel;

// One sheet of a workbook as an editable grid: what was typed shows when editing, the value when
// not; a text starting with "=" is a formula, calculated by the workbook's ixion model.
class SxSheetModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kVisibleRows = 1000;
    static constexpr int kVisibleColumns = 52;

    SxSheetModel(SxWorkbookModel* workbook, int sheet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Enters `input` as the user would type it; false when the workbook refuses it.
    bool enter(int row, int column, const QString& input);
    // Reads a CSV text (RFC 4180 quoting) into the sheet from A1 and calculates once; answers
    // the cells entered, or -1 with `error` set for a text that cannot be split or a cell outside
    // the workbook (the cells before it stay). A formula that the workbook refuses shows an
    // error value, as ixion's own errors do.
    int loadCsv(const QString& csv, QString* error);
    QString displayText(int row, int column) const;
    static QString columnName(int column);

private:
    bool enterCell(int row, int column, const QString& input);
    bool enterRefusedFormula(int row, int column, const QString& input);

    SxWorkbookModel* m_workbook;
    int m_sheet;
    QHash<quint64, QString> m_inputs; // (row << 32 | column) -> what was typed
};
