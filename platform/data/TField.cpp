/*
 * Turns the raw variants of a data set's current row into text, numbers, dates and booleans. The
 * As... getters fetch the variant through Value, answer null themselves and hand the rest to the
 * matching ...Of method, which the field classes replace for the conversions they support; the
 * base versions of the numeric, date and boolean ones raise an error. Writes and display changes
 * go back to the data set. CreateField picks the class for a column's data type.
 */
#include "TField.h"

#include "DataErrors.h"
#include "TDataSet.h"
#include "data/Decimal.h"
#include "sys/FormatFloat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace vcl {
namespace {

constexpr double kMsecsPerDay = 86400000.0;

[[noreturn]] void convertError(const QString& what) {
    throw EConvertError(what.toStdString());
}

/// Plain decimal form: the shortest digits that read back as the same double, never an
/// exponent, so that 1e20 and 1e-7 show as the amounts they are.
QString plainNumber(double value) {
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0.0
    // Infinities and NaN have no decimal digits to write, so FormatFloat gets them with an empty
    // format.
    if (!std::isfinite(value))
        return FormatFloat(QString(), value);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundToInteger(double value) {
    // nearbyint rounds halves to even under the default rounding mode, as the toolkit's Round.
    const double rounded = std::nearbyint(value);
    // The test is negated so that NaN, for which both comparisons are false, is refused too. It
    // looks at the rounded value: 2147483647.4 still fits, while 2147483647.5 rounds up to
    // 2147483648 and raises. Casting such a value to int would be undefined.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        convertError(QStringLiteral("'%1' is not a valid integer value").arg(plainNumber(value)));
    return static_cast<int>(rounded);
}

// The time as a fraction of a day: noon is 43200000 ms, so 0.5. An invalid time counts as
// midnight.
TDateTime timeOfDay(const QTime& time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / kMsecsPerDay : 0.0;
}

/// A date, date-time or time value (as the record set gives them) as a TDateTime; 0 for
/// anything else.
TDateTime dateTimeValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return toDateTime(value.toDate());
    case QMetaType::QTime:
        return timeOfDay(value.toTime());
    case QMetaType::QDateTime:
        return toDateTime(value.toDateTime());
    default:
        return 0.0;
    }
}

// A bare date becomes the first moment of that day, so it can be formatted like a date-time.
QDateTime qDateTimeValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value.toDateTime();
}

} // namespace

// --- TField ---

TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : QObject(dataSet), m_dataSet(dataSet), m_fieldName(def.Name()), m_dataType(def.DataType()),
      m_size(def.Size()), m_column(def.FieldNo() - 1), m_index(index) {}

QString TField::DisplayLabel() const {
    return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

// Compared with the stored label, not the one shown; setting an empty label brings the field name
// back.
void TField::SetDisplayLabel(const QString& label) {
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    DisplayChanged();
}

void TField::SetVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    DisplayChanged();
}

QString TField::DisplayText() const {
    return AsString();
}

// m_column counts from 0, one less than the definition's FieldNo. A null that still carries a type
// is replaced by a plain empty variant, so callers meet one form of null.
QVariant TField::Value() const {
    QVariant value = m_dataSet->activeValue(m_column);
    return value.isNull() ? QVariant() : value;
}

// Nothing is checked or converted here; the data set receives the field along with the value.
void TField::SetValue(const QVariant& value) {
    m_dataSet->writeValue(this, value);
}

QString TField::AsString() const {
    const QVariant value = Value();
    return value.isNull() ? QString() : TextOf(value);
}

// Null reads as 0, so callers that must tell it from a stored zero need Value. Because null is
// answered first, a field without an integer conversion raises only for a non-null value. The
// getters below work the same way.
int TField::AsInteger() const {
    const QVariant value = Value();
    return value.isNull() ? 0 : IntegerOf(value);
}

double TField::AsFloat() const {
    const QVariant value = Value();
    return value.isNull() ? 0.0 : FloatOf(value);
}

TDateTime TField::AsDateTime() const {
    const QVariant value = Value();
    return value.isNull() ? 0.0 : DateTimeOf(value);
}

bool TField::AsBoolean() const {
    const QVariant value = Value();
    return value.isNull() ? false : BooleanOf(value);
}

QString TField::TextOf(const QVariant& value) const {
    return value.toString();
}

// There is no return value because AccessError ends by throwing, here and in the three methods
// below.
int TField::IntegerOf(const QVariant&) const {
    AccessError("Integer");
}

double TField::FloatOf(const QVariant&) const {
    AccessError("Float");
}

TDateTime TField::DateTimeOf(const QVariant&) const {
    AccessError("DateTime");
}

bool TField::BooleanOf(const QVariant&) const {
    AccessError("Boolean");
}

void TField::AccessError(const char* kind) const {
    throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type %2")
                             .arg(m_fieldName, QLatin1String(kind))
                             .toStdString());
}

void TField::DisplayChanged() {
    m_dataSet->fieldDisplayChanged();
}

// --- TStringField ---

QString TStringField::TextOf(const QVariant& value) const {
    return value.toString();
}

// Surrounding blanks are accepted, so " 42 " gives 42, but "4.5" and empty text raise. The message
// quotes the text untrimmed.
int TStringField::IntegerOf(const QVariant& value) const {
    const QString text = value.toString();
    bool ok = false;
    const int result = text.trimmed().toInt(&ok);
    if (!ok)
        convertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return result;
}

double TStringField::FloatOf(const QVariant& value) const {
    const QString text = value.toString();
    bool ok = false;
    // QString reads numbers in the C locale whatever the user's settings: "1.5" is accepted, "1,5"
    // raises.
    const double result = text.trimmed().toDouble(&ok);
    if (!ok)
        convertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return result;
}

TDateTime TStringField::DateTimeOf(const QVariant& value) const {
    const QString text = value.toString().trimmed();
    // A date alone is exactly "yyyy-MM-dd"; QDate's ISO reading would also take the date part
    // of a longer text and drop its time.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return toDateTime(date);
    }
    QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Takes the ISO spellings the fixed pattern misses, such as "2024-05-01T13:45:00".
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (!dateTime.isValid())
        convertError(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
    return toDateTime(dateTime);
}

// The first character decides, in either case: "yes" and "True" are true, "1" and "no" are false.
// No text raises an error.
bool TStringField::BooleanOf(const QVariant& value) const {
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    const QChar first = text.front().toUpper();
    return first == u'T' || first == u'Y';
}

// --- TNumericField ---

void TNumericField::SetDisplayFormat(const QString& format) {
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    DisplayChanged();
}

// With a format the number passes through a double, so long integers and decimals may show rounded
// last digits. Without one, TextOf supplies the text.
QString TNumericField::DisplayText() const {
    if (m_displayFormat.isEmpty())
        return AsString();
    const QVariant value = Value();
    return value.isNull() ? QString() : FormatFloat(m_displayFormat, FloatOf(value));
}

// --- TIntegerField ---

QString TIntegerField::TextOf(const QVariant& value) const {
    return QString::number(value.toLongLong());
}

// Read as 64 bits first, so that 2147483648 raises an error instead of wrapping to a negative
// number.
int TIntegerField::IntegerOf(const QVariant& value) const {
    const qlonglong number = value.toLongLong();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        convertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    return static_cast<int>(number);
}

// Exact up to 2^53; beyond that neighbours merge, and 9007199254740993 becomes 9007199254740992.
double TIntegerField::FloatOf(const QVariant& value) const {
    return static_cast<double>(value.toLongLong());
}

// --- TFloatField ---

QString TFloatField::TextOf(const QVariant& value) const {
    return plainNumber(value.toDouble());
}

int TFloatField::IntegerOf(const QVariant& value) const {
    return roundToInteger(value.toDouble());
}

double TFloatField::FloatOf(const QVariant& value) const {
    return value.toDouble();
}

// --- TBCDField ---

TBCDField::TBCDField(TDataSet* dataSet, const TFieldDef& def, int index)
    : TNumericField(dataSet, def, index), m_precision(def.Precision()) {}

QString TBCDField::TextOf(const QVariant& value) const {
    // A value that arrives as another type, such as a double, has no exact digits to keep and is
    // written like a float's.
    if (value.metaType() != QMetaType::fromType<ado::Decimal>())
        return plainNumber(value.toDouble());
    // Every digit, as a double could not carry them, without the fraction's trailing zeros
    // (as a float's text has none).
    return value.value<ado::Decimal>().trimmed().toString();
}

int TBCDField::IntegerOf(const QVariant& value) const {
    return roundToInteger(value.toDouble());
}

double TBCDField::FloatOf(const QVariant& value) const {
    return value.toDouble();
}

// --- TBooleanField ---

QString TBooleanField::TextOf(const QVariant& value) const {
    // Fixed words, not translated; TStringField::BooleanOf reads them back correctly by their
    // first letter.
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

bool TBooleanField::BooleanOf(const QVariant& value) const {
    return value.toBool();
}

// --- TDateTimeField and kin ---

QString TDateTimeField::TextOf(const QVariant& value) const {
    return qDateTimeValue(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The same number as DateTimeOf: days, with the time of day as the fraction.
double TDateTimeField::FloatOf(const QVariant& value) const {
    return dateTimeValue(value);
}

TDateTime TDateTimeField::DateTimeOf(const QVariant& value) const {
    return dateTimeValue(value);
}

QString TDateField::TextOf(const QVariant& value) const {
    return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TTimeField::TextOf(const QVariant& value) const {
    return value.toTime().toString(QStringLiteral("HH:mm:ss"));
}

// --- the field kinds ---

std::unique_ptr<TField> CreateField(TDataSet* dataSet, const TFieldDef& def, int index) {
    switch (def.DataType()) {
    case ftUnknown:
        return nullptr;
    case ftString:
    case ftWideString:
    case ftGuid:
        return std::make_unique<TStringField>(dataSet, def, index);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return std::make_unique<TIntegerField>(dataSet, def, index);
    case ftFloat:
        return std::make_unique<TFloatField>(dataSet, def, index);
    case ftBCD:
        return std::make_unique<TBCDField>(dataSet, def, index);
    case ftBoolean:
        return std::make_unique<TBooleanField>(dataSet, def, index);
    case ftDateTime:
        return std::make_unique<TDateTimeField>(dataSet, def, index);
    case ftDate:
        return std::make_unique<TDateField>(dataSet, def, index);
    case ftTime:
        return std::make_unique<TTimeField>(dataSet, def, index);
    // Binary columns get the base class: raw Value and text work, while reading a non-null value
    // as a number, date or boolean raises.
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
        return std::make_unique<TField>(dataSet, def, index);
    }
    // Reached only by a value the switch doesn't list. Having no default label lets compilers warn
    // when a new data type is left out.
    return nullptr;
}

} // namespace vcl
