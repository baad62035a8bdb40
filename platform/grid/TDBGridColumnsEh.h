#pragma once
// TDBGridColumnsEh: the ordered columns of a data grid. It owns its columns and knows the data
// source whose data set their field names refer to. The grid listens to its two signals: the
// layout changed (a column added, removed, moved, shown, hidden or resized, a field name
// changed) or only what the cells and titles draw.

#include "data/TDataSource.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace vcl {

class TColumnEh;

class TDBGridColumnsEh : public QObject {
    Q_OBJECT
public:
    explicit TDBGridColumnsEh(QObject* parent = nullptr);
    ~TDBGridColumnsEh() override;

    int Count() const { return static_cast<int>(m_columns.size()); }
    /// The column at `index`; null for an index out of range.
    TColumnEh* Items(int index) const;
    TColumnEh* operator[](int index) const { return Items(index); }
    /// The position of `column`; -1 when it is not one of these columns.
    int IndexOf(const TColumnEh* column) const;

    /// Appends a new column without a field name and answers it.
    TColumnEh* Add();
    /// Removes and frees the column at `index`; an index out of range does nothing.
    void Delete(int index);
    void Clear();
    /// Moves the column at `from` to position `to` (clamped), the others shift.
    void Move(int from, int to);

    /// The data source whose data set the columns' fields come from; null for none.
    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* dataSource);
    /// The data source's data set; null without one.
    TDataSet* DataSet() const;

signals:
    void layoutChanged();
    void drawingChanged();

private:
    std::vector<std::unique_ptr<TColumnEh>> m_columns;
    QPointer<TDataSource> m_dataSource;
};

} // namespace vcl
