#pragma once
// TCustomADODataSet: a data set over an ado::Recordset, and TADODataSet, the component screens
// place. Installing a record set (SetRecordset) opens the data set on it: field definitions and
// fields are made from the record set's fields, Filter applies to the record set while Filtered
// is on (switching Filtered, either way, replaces any filter the record set came with), Sort is
// the record set's sort, Locate uses the record set's indexed look-up for exact
// keys, and Delete deletes from the record set's storage.
//
// Column types become field types as follows:
//   adTinyInt, adSmallInt -> ftSmallint       adInteger -> ftInteger
//   adUnsignedTinyInt, adUnsignedSmallInt -> ftWord
//   adUnsignedInt, adBigInt, adUnsignedBigInt -> ftLargeint
//   adSingle, adDouble -> ftFloat             adBoolean -> ftBoolean
//   adCurrency, adDecimal, adNumeric -> ftBCD while EnableBCD is on, ftFloat while it is off
//   adDate, adDBTimeStamp -> ftDateTime       adDBDate -> ftDate       adDBTime -> ftTime
//   adChar, adVarChar, adLongVarChar -> ftString
//   adWChar, adVarWChar, adLongVarWChar -> ftWideString                adGUID -> ftGuid
//   adBinary -> ftBytes    adVarBinary -> ftVarBytes    adLongVarBinary -> ftBlob
// and attributes: faHiddenCol for a hidden column, faRequired unless the column is nullable
// (adFldIsNullable or adFldMayBeNull), faReadonly unless adFldUpdatable, faFixed for adFldFixed.
//
// The record set's cursor stands on the data set's active row (RecNo) whenever code outside
// can see it: the data set moves it with every move of its own and for an ActiveRowScope, and
// reads rows by position, so reading any row (a grid painting) never leaves it elsewhere.
// Rows appended or deleted through other record sets of the same storage are seen at the next
// read; the cursor stays within the rows, and Recordset() puts the record set's cursor back on
// RecNo. Code that wants a position of its own uses a clone.

#include "Recordset.h"
#include "TDataSet.h"

#include <QString>

namespace vcl {

class TCustomADODataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString Sort READ Sort WRITE SetSort)
    Q_PROPERTY(bool EnableBCD READ EnableBCD WRITE SetEnableBCD)
public:
    ~TCustomADODataSet() override;

    // --- its record set ---

    /// The installed record set, its cursor on RecNo while open; null when none is installed.
    ado::RecordsetPtr Recordset() const;
    /// Closes the data set, takes `recordset` and, when it is not null, opens on it. Installing
    /// the record set that is installed and open changes nothing. Raises as Open does; the
    /// record set stays installed and the data set closed.
    void SetRecordset(ado::RecordsetPtr recordset);

    // --- order ---

    /// The record set's sort text ("F1 ASC, F2 DESC"); empty while none is installed.
    QString Sort() const;
    /// Sorts the rows; the cursor stays on its row. Raises EDatabaseError while closed and for a
    /// text the record set refuses, which leaves the previous sort in force.
    void SetSort(const QString& sort);

    // --- field kinds ---

    /// Whether currency and decimal columns are ftBCD fields (on, the default) or ftFloat.
    bool EnableBCD() const { return m_enableBCD; }
    /// Takes effect at the next opening; while open the fields are made again at once.
    void SetEnableBCD(bool enable);

protected:
    explicit TCustomADODataSet(QObject* owner);

    // --- TDataSet implementation ---

    void InternalOpen() override;
    void InternalInitFieldDefs(TFieldDefs& defs) const override;
    int InternalRecordCount() const override;
    QVariant InternalValue(int recNo, int column) const override;
    void InternalApplyFilter(const QString& text) override;
    void InternalDelete(int recNo) override;
    void InternalSetValue(int recNo, int column, const QVariant& value) override;
    void InternalSetToRecord(int recNo) override;
    int InternalLocate(const QList<int>& columns, std::span<const QVariant> key,
                       TLocateOptions options) override;
    TBookmark InternalBookmark(int recNo) const override;
    int InternalBookmarkRow(const TBookmark& bookmark) const override;

private:
    /// Puts the record set's cursor on row `recNo` unless it is there already.
    void position(int recNo) const;
    /// Runs `change` on the record set, raising its refusal as EDatabaseError.
    template <typename Change> void changeRecordset(Change&& change);
    /// Walks the rows for a partial key (text values begin with the key text), by position:
    /// the record set's cursor stays where it is.
    int locateByWalking(const QList<int>& columns, std::span<const QVariant> key,
                        TLocateOptions options) const;

    ado::RecordsetPtr m_recordset;
    bool m_enableBCD = true;
};

/// The data set component screens place (owned by `owner`, which is also its Qt parent).
class TADODataSet : public TCustomADODataSet {
    Q_OBJECT
public:
    explicit TADODataSet(QObject* owner = nullptr);
};

} // namespace vcl
