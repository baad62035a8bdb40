/*
 * Keeps the grid's columns in display order and owns them, so that freeing a column means dropping
 * it from the list. A method that really changes the list or the data source finishes the change
 * first and then emits layoutChanged once, so a listener already reads the new state; a call that
 * changes nothing stays silent. Field lookups start at DataSet, which asks the data source anew
 * each time instead of keeping a data set.
 */
#include "TDBGridColumnsEh.h"

#include "TColumnEh.h"
#include "data/TDataSource.h"

#include <algorithm>

namespace vcl {

TDBGridColumnsEh::TDBGridColumnsEh(QObject* parent) : QObject(parent) {}

// Defined here, where TColumnEh is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete a column.
TDBGridColumnsEh::~TDBGridColumnsEh() = default;

TColumnEh* TDBGridColumnsEh::Items(int index) const {
    return index >= 0 && index < Count() ? m_columns[static_cast<size_t>(index)].get() : nullptr;
}

int TDBGridColumnsEh::IndexOf(const TColumnEh* column) const {
    const auto found = std::find_if(m_columns.begin(), m_columns.end(),
                                    [column](const auto& item) { return item.get() == column; });
    return found == m_columns.end() ? -1 : static_cast<int>(found - m_columns.begin());
}

TColumnEh* TDBGridColumnsEh::Add() {
    // The constructor of TColumnEh is private and open to this class as a friend; std::make_unique
    // could not call it.
    m_columns.push_back(std::unique_ptr<TColumnEh>(new TColumnEh(*this)));
    emit layoutChanged();
    return m_columns.back().get();
}

void TDBGridColumnsEh::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    m_columns.erase(m_columns.begin() + index);
    emit layoutChanged();
}

void TDBGridColumnsEh::Clear() {
    if (m_columns.empty())
        return;
    m_columns.clear();
    emit layoutChanged();
}

void TDBGridColumnsEh::Move(int from, int to) {
    if (from < 0 || from >= Count())
        return;
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    const auto first = m_columns.begin();
    // Shifts only the columns between the two positions. Moving 1 to 3 turns A B C D into A C D B;
    // moving 3 to 1 turns it into A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    emit layoutChanged();
}

void TDBGridColumnsEh::SetDataSource(TDataSource* dataSource) {
    if (dataSource == m_dataSource)
        return;
    m_dataSource = dataSource;
    emit layoutChanged();
}

TDataSet* TDBGridColumnsEh::DataSet() const {
    // The QPointer turns null when the data source is destroyed, so the columns are then simply
    // without a data set.
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

} // namespace vcl
