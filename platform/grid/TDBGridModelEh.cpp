/*
 * Serves the data set's rows and the grid's columns to the view from a shape cached at the last
 * reset: the row count, the column pointers and their field names. Signals from the columns and
 * from the followed data source either refresh that cache between beginResetModel and
 * endResetModel or ask the view to redraw what it has. The view's requests come back through data,
 * which reads one cell with its row scoped and turns a failure into an empty value. The failure
 * flag is shared by the cells and cleared with the cache.
 */
#include "TDBGridModelEh.h"

#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "data/ActiveRowScope.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "ui/ExceptionBarrier.h"

namespace vcl {

TDBGridModelEh::TDBGridModelEh(TDBGridColumnsEh& columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns) {
    connect(&m_columns, &TDBGridColumnsEh::layoutChanged, this,
            GuardedSlot(this, [this] { columnsChanged(); }));
    connect(&m_columns, &TDBGridColumnsEh::drawingChanged, this,
            GuardedSlot(this, [this] { redrawAll(); }));
    // The columns may already be bound to a source when the model is made, so the first shape is
    // taken here without waiting for a signal.
    columnsChanged();
}

TDataSet* TDBGridModelEh::DataSet() const {
    return m_columns.DataSet();
}

int TDBGridModelEh::CurrentRow() const {
    const TDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active() && !dataSet->IsEmpty() ? dataSet->RecNo() - 1 : -1;
}

void TDBGridModelEh::follow(TDataSource* dataSource) {
    if (dataSource == m_followed)
        return;
    // Drops the old source's connections to this model, whatever the signal; otherwise its changes
    // would go on resetting a model that shows another set. A source destroyed meanwhile has
    // already nulled the QPointer, and Qt has removed its connections.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = dataSource;
    if (!dataSource)
        return;
    const auto resetSlot = GuardedSlot(this, [this] { reset(); });
    connect(dataSource, &TDataSource::activeChanged, this, resetSlot);
    connect(dataSource, &TDataSource::dataSetChanged, this, resetSlot);
    connect(dataSource, &TDataSource::layoutChanged, this,
            GuardedSlot(this, [this] { redrawAll(); }));
    connect(dataSource, &TDataSource::recordChanged, this,
            GuardedSlot(this, [this](int recNo, TField*) { redrawRow(recNo); }));
    connect(dataSource, &TDataSource::currentRecordChanged, this,
            GuardedSlot(this, [this] { emit currentRowChanged(CurrentRow()); }));
}

int TDBGridModelEh::countRows() const {
    const TDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

void TDBGridModelEh::reset() {
    beginResetModel();
    // The cached count changes only between begin and end, so the view gives up its old indexes
    // before rows appear or vanish under them.
    m_rowCount = countRows();
    m_readFailed = false;
    endResetModel();
    // A reset leaves the view without a current index, so the cursor's row is announced again once
    // the new count is in place.
    emit currentRowChanged(CurrentRow());
}

void TDBGridModelEh::redrawAll() {
    // Without rows or columns there is no valid index to announce; the titles of an empty set can
    // still change, hence the separate test below.
    if (m_rowCount > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TDBGridModelEh::redrawRow(int recNo) {
    const int row = recNo - 1;
    // Record 3 is row 2. A record beyond the cached count, such as record 5 when 4 rows are known,
    // is ignored until a reset counts it.
    if (row >= 0 && row < m_rowCount && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDBGridModelEh::columnsChanged() {
    follow(m_columns.DataSource());
    std::vector<const TColumnEh*> columns;
    std::vector<QString> fields;
    for (int i = 0; i < m_columns.Count(); ++i) {
        columns.push_back(m_columns[i]);
        fields.push_back(m_columns[i]->FieldName());
    }
    // Widths and visibility are the view's business; only which columns stand where, bound to
    // which field, changes the model's shape.
    const bool sameShape = columns == m_shownColumns && fields == m_shownFields;
    // The row count is compared too, because follow may just have switched to a source with a set
    // of another length. Skipping the reset when nothing differs keeps the view's current index
    // and selection.
    if (sameShape && m_rowCount == countRows())
        return;
    beginResetModel();
    m_shownColumns = std::move(columns);
    m_shownFields = std::move(fields);
    m_rowCount = countRows();
    m_readFailed = false;
    endResetModel();
    emit currentRowChanged(CurrentRow());
}

int TDBGridModelEh::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TDBGridModelEh::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shownColumns.size());
}

QVariant TDBGridModelEh::cellData(const TColumnEh& column, int row, int role) const {
    switch (role) {
    case Qt::DisplayRole: {
        if (column.Checkboxes())
            return {};
        // The scope has to last until the text is built into the return value. Row 0 asks for
        // record 1.
        const ActiveRowScope scope(DataSet(), row + 1);
        return column.DisplayText();
    }
    case Qt::CheckStateRole: {
        if (!column.Checkboxes())
            return {};
        const ActiveRowScope scope(DataSet(), row + 1);
        return column.Checked() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(column.Alignment()));
    default:
        return {};
    }
}

QVariant TDBGridModelEh::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !DataSet())
        return {};
    const TColumnEh* column = m_columns[index.column()];
    if (!column)
        return {};
    // One report per reset: a read that fails fails again for every role of every cell.
    try {
        return cellData(*column, index.row(), role);
    } catch (...) {
        if (!m_readFailed) {
            // Set before the report, so that a read made while the error is being handled fails
            // quietly.
            m_readFailed = true;
            HandleCurrentException(const_cast<TDBGridModelEh*>(this));
        }
        return {};
    }
}

QVariant TDBGridModelEh::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const TColumnEh* column = m_columns[section];
    if (!column)
        return {};
    return GuardedValue(const_cast<TDBGridModelEh*>(this), QVariant(), [&]() -> QVariant {
        switch (role) {
        case Qt::DisplayRole:
            return column->Title().Caption();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(ToQtAlignment(column->Title().Alignment()));
        case SortMarkerRole:
            return static_cast<int>(column->Title().SortMarker());
        default:
            return {};
        }
    });
}

Qt::ItemFlags TDBGridModelEh::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Neither ItemIsEditable nor ItemIsUserCheckable is given, so Qt's standard delegate opens no
    // editor and toggles no check box through this model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace vcl
