#pragma once
// Field definitions: what a data set knows of each column of its rows before it makes field
// objects for them: name, data type, size, precision and attributes. A data set rebuilds its
// definitions every time it opens; a hidden column has a definition (carrying faHiddenCol) but
// no field object.

#include <QFlags>
#include <QList>
#include <QString>
#include <utility>

namespace vcl {

/// The data types fields have. Only the kinds that record sets deliver.
enum TFieldType : int {
    ftUnknown,
    ftString,   ///< text of single-byte columns
    ftSmallint, ///< 16-bit and 8-bit signed integers
    ftInteger,  ///< 32-bit integers
    ftWord,     ///< 16-bit and 8-bit unsigned integers
    ftBoolean,
    ftFloat, ///< binary floating point (and decimals while a data set's EnableBCD is off)
    ftBCD,   ///< exact decimals: currency, decimal and numeric columns
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,      ///< fixed-length binary
    ftVarBytes,   ///< variable-length binary
    ftBlob,       ///< long binary
    ftWideString, ///< text of Unicode columns
    ftLargeint,   ///< 64-bit integers and unsigned 32-bit integers
    ftGuid
};

enum TFieldAttribute : int {
    faHiddenCol = 0x1, ///< travels with the rows, not meant for display; no field object
    faReadonly = 0x2,  ///< the column is not updatable
    faRequired = 0x4,  ///< the column does not accept Null
    faFixed = 0x8      ///< fixed-length text or binary
};
Q_DECLARE_FLAGS(TFieldAttributes, TFieldAttribute)

class TFieldDef {
public:
    TFieldDef(QString name, TFieldType dataType, int size, int precision,
              TFieldAttributes attributes, int fieldNo);

    QString Name() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    /// Characters for text, bytes for binary; for ftBCD the number of decimals (the column's
    /// numeric scale); 0 for the other kinds.
    int Size() const { return m_size; }
    /// Total digits of a decimal column; 0 when the column gives none.
    int Precision() const { return m_precision; }
    TFieldAttributes Attributes() const { return m_attributes; }
    /// The column's place in the record set, counting from 1.
    int FieldNo() const { return m_fieldNo; }

private:
    QString m_name;
    TFieldType m_dataType;
    int m_size;
    int m_precision;
    TFieldAttributes m_attributes;
    int m_fieldNo;
};

/// The definitions of a data set's columns in record-set order, hidden ones included.
class TFieldDefs {
public:
    int Count() const { return static_cast<int>(m_defs.size()); }
    /// The i-th definition; `index` is checked by the caller (0 <= index < Count()).
    const TFieldDef& Items(int index) const { return m_defs.at(index); }
    const TFieldDef& operator[](int index) const { return m_defs.at(index); }
    /// The index of the definition named `name` without regard to case; -1 when there is none.
    int IndexOf(const QString& name) const;
    /// The definition named `name` without regard to case; raises EDatabaseError
    /// "Field 'X' not found" when there is none.
    const TFieldDef& Find(const QString& name) const;

    auto begin() const { return m_defs.cbegin(); }
    auto end() const { return m_defs.cend(); }

    // --- filled by the data set when it opens ---
    void Clear() { m_defs.clear(); }
    void Add(TFieldDef def) { m_defs.append(std::move(def)); }

private:
    QList<TFieldDef> m_defs;
};

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TFieldAttributes)
