#pragma once
// TDBGridModelEh: the table model a data grid shows: one row per record of the data source's
// data set (row r is record number r + 1, in the data set's order and filter), one column per
// grid column (hidden ones included; the view hides them).
//
// It follows only the data source's notifications: a new, reopened or changed set (rows, their
// order or number) resets the model, which counts the rows again; a layout change (fields made
// again, display formats) redraws every cell and title; one record's change redraws its row; a
// cursor move announces only the new current row. Structural changes of the columns (added,
// removed, moved, bound to another field) reset the model; a change of what they draw redraws.
//
// Cells are read through the data set's scoped active row: the cursor never moves, and reading
// a row for painting leaves the data set where it was. Every read runs under the exception
// barrier: a failing read shows an empty cell and reports the error once per reset.

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace vcl {

class TColumnEh;
class TDBGridColumnsEh;
class TDataSet;
class TDataSource;

class TDBGridModelEh : public QAbstractTableModel {
    Q_OBJECT
public:
    /// The title's sort marker (a TSortMarkerEh) in headerData of a column.
    static constexpr int SortMarkerRole = Qt::UserRole + 1;

    /// A model over `columns`, which must outlive it, showing their data source's rows.
    explicit TDBGridModelEh(TDBGridColumnsEh& columns, QObject* parent = nullptr);

    TDBGridColumnsEh& Columns() const { return m_columns; }
    /// The data set shown; null without a data source or data set.
    TDataSet* DataSet() const;
    /// The row of the data set's current record; -1 when it has none.
    int CurrentRow() const;

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// The data set's cursor now stands on `row` (-1: none): the view moves its current index.
    void currentRowChanged(int row);

private:
    void follow(TDataSource* dataSource);
    void reset();
    void redrawAll();
    void redrawRow(int recNo);
    void columnsChanged();
    QVariant cellData(const TColumnEh& column, int row, int role) const;
    int countRows() const;

    TDBGridColumnsEh& m_columns;
    QPointer<TDataSource> m_followed;
    std::vector<const TColumnEh*> m_shownColumns;
    std::vector<QString> m_shownFields;
    int m_rowCount = 0;
    mutable bool m_readFailed = false;
};

} // namespace vcl
