#pragma once
// Fields: the columns of an open data set as objects. A field reads its column in the data set's
// active row (the cursor's row, or the row an ActiveRowScope names) and gives the value as a
// variant, as text, number, date or Boolean, and as display text; SetValue writes the cursor's
// row. The data set makes them when it opens and destroys them when it closes;
// a field pointer is good until then.
//
// The kind of field follows the column's data type (CreateField):
//   text and GUID types          TStringField   (one class for single-byte and Unicode columns:
//                                                QString holds every character; DataType still
//                                                tells ftString from ftWideString)
//   all integer types            TIntegerField  (values held as 64-bit integers)
//   ftFloat                      TFloatField
//   ftBCD                        TBCDField      (the value exactly as the record set holds it,
//                                                never cut to four decimals)
//   ftBoolean                    TBooleanField
//   ftDateTime, ftDate, ftTime   TDateTimeField, TDateField, TTimeField
//   binary types                 TField itself
//
// Reading a value a field kind cannot give (a date as an integer, say) raises EDatabaseError
// "Cannot access field 'X' as type Integer"; a text that does not read as the number or date
// asked for raises EConvertError. Null reads as the empty text, 0, 0.0, no date and false.

#include "TFieldDef.h"
#include "sys/TDateTime.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace vcl {

class TDataSet;

class TField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName CONSTANT)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Size READ Size CONSTANT)
    Q_PROPERTY(int Index READ Index CONSTANT)
public:
    /// Made by the data set when it opens (see CreateField): the field of `def`'s column, at
    /// place `index` of the data set's fields; its Qt parent is the data set.
    TField(TDataSet* dataSet, const TFieldDef& def, int index);

    // --- what it is ---

    QString FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    /// Its place among the data set's fields, counting from 0.
    int Index() const { return m_index; }
    TDataSet* DataSet() const { return m_dataSet; }
    /// As its definition's Size: characters of text, decimals of a BCD column, else 0.
    int Size() const { return m_size; }
    /// Its column's place in the record set, counting from 1 (hidden columns count).
    int FieldNo() const { return m_column + 1; }

    // --- display ---

    /// The column title; the field name until one is set.
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString& label);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    /// The active row's value as a control shows it: AsString, unless the field kind has a
    /// display format in force (TNumericField).
    virtual QString DisplayText() const;

    // --- the active row's value ---

    /// The value as the record set holds it; Null (an invalid QVariant) for Null and while the
    /// data set is closed, empty or scoped to a row that does not exist.
    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    /// Writes `value` into the cursor's row (never a scoped row), converted as the record set
    /// converts the values it takes, and the data set sends recordChanged. Raises
    /// EDatabaseError while the data set is closed or empty and when the value is refused (a
    /// read-only record set, a value the column cannot hold).
    void SetValue(const QVariant& value);
    /// Text: numbers in plain decimal form (no exponent, no grouping), dates "yyyy-MM-dd",
    /// date-times "yyyy-MM-dd HH:mm:ss", times "HH:mm:ss", Booleans "True"/"False".
    QString AsString() const;
    /// Raises EConvertError for a text that is no integer and for a number beyond 32 bits;
    /// floating values round to the nearest integer (halves to even).
    int AsInteger() const;
    double AsFloat() const;
    /// Dates and date-times; texts in ISO form ("2024-03-01", "2024-03-01 08:30:00").
    TDateTime AsDateTime() const;
    /// Booleans; a text is true when it begins with T, t, Y or y.
    bool AsBoolean() const;

protected:
    // Conversions of a value that is not Null, by field kind. TField's own: text through
    // QVariant, every other kind an access error.
    virtual QString TextOf(const QVariant& value) const;
    virtual int IntegerOf(const QVariant& value) const;
    virtual double FloatOf(const QVariant& value) const;
    virtual TDateTime DateTimeOf(const QVariant& value) const;
    virtual bool BooleanOf(const QVariant& value) const;

    /// Raises EDatabaseError "Cannot access field 'X' as type <kind>".
    [[noreturn]] void AccessError(const char* kind) const;
    /// A display setting changed: the data set tells its controls to show the rows again.
    void DisplayChanged();

private:
    TDataSet* m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    int m_column;
    int m_index;
    QString m_displayLabel;
    bool m_visible = true;
};

/// Text columns. Numbers and dates are read from the text (EConvertError when it does not read).
class TStringField : public TField {
    Q_OBJECT
public:
    using TField::TField;

protected:
    QString TextOf(const QVariant& value) const override;
    int IntegerOf(const QVariant& value) const override;
    double FloatOf(const QVariant& value) const override;
    TDateTime DateTimeOf(const QVariant& value) const override;
    bool BooleanOf(const QVariant& value) const override;
};

/// Numeric columns: a display format in the FormatFloat mask language.
class TNumericField : public TField {
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    using TField::TField;

    /// A FormatFloat mask (",##0.00", "0.0000#####;-,0.0000#####"); empty: plain text.
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);
    /// The value through FormatFloat when a display format is set; empty for Null.
    QString DisplayText() const override;

private:
    QString m_displayFormat;
};

class TIntegerField : public TNumericField {
    Q_OBJECT
public:
    using TNumericField::TNumericField;

protected:
    QString TextOf(const QVariant& value) const override;
    int IntegerOf(const QVariant& value) const override;
    double FloatOf(const QVariant& value) const override;
};

class TFloatField : public TNumericField {
    Q_OBJECT
public:
    using TNumericField::TNumericField;

protected:
    QString TextOf(const QVariant& value) const override;
    int IntegerOf(const QVariant& value) const override;
    double FloatOf(const QVariant& value) const override;
};

/// Exact decimals (currency, decimal, numeric columns while the data set's EnableBCD is on).
class TBCDField : public TNumericField {
    Q_OBJECT
public:
    TBCDField(TDataSet* dataSet, const TFieldDef& def, int index);

    /// Total digits as the column declares them; 0 when it declares none. Size() holds the
    /// number of decimals.
    int Precision() const { return m_precision; }

protected:
    QString TextOf(const QVariant& value) const override;
    int IntegerOf(const QVariant& value) const override;
    double FloatOf(const QVariant& value) const override;

private:
    int m_precision;
};

class TBooleanField : public TField {
    Q_OBJECT
public:
    using TField::TField;

protected:
    QString TextOf(const QVariant& value) const override;
    bool BooleanOf(const QVariant& value) const override;
};

/// Date-time columns; AsFloat gives the TDateTime number.
class TDateTimeField : public TField {
    Q_OBJECT
public:
    using TField::TField;

protected:
    QString TextOf(const QVariant& value) const override;
    double FloatOf(const QVariant& value) const override;
    TDateTime DateTimeOf(const QVariant& value) const override;
};

class TDateField : public TDateTimeField {
    Q_OBJECT
public:
    using TDateTimeField::TDateTimeField;

protected:
    QString TextOf(const QVariant& value) const override;
};

class TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    using TDateTimeField::TDateTimeField;

protected:
    QString TextOf(const QVariant& value) const override;
};

/// The field object for `def`'s column in `dataSet`, of the kind its data type calls for (see
/// the table above); null for ftUnknown, which gets no field.
std::unique_ptr<TField> CreateField(TDataSet* dataSet, const TFieldDef& def, int index);

} // namespace vcl
