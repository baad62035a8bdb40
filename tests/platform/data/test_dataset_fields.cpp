// Fields and field definitions: kinds and attributes from the record set's columns, look-up by
// name, the active row's value as text, number, date and Boolean, and display formats.

#include "LocalTimeZone.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "data/DataErrors.h"
#include "test_dataset_fixture.h"

#include <QLocale>
#include <QSignalSpy>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace dataset_test;
using vcl::TADODataSet;

namespace {

// --- kinds ---

struct KindCase {
    std::string name;
    ado::DataTypeEnum adoType;
    // Matters for currency, decimal and numeric columns, which the table lists once with it on and
    // once with it off.
    bool enableBCD;
    vcl::TFieldType fieldType;
    // Includes the namespace, because Qt's className gives the qualified name for a class declared
    // inside one.
    const char* fieldClass; // class name of the field object
};

class FieldKinds : public testing::TestWithParam<KindCase> {};

// The switch is set before the record set is attached, so the fields are made in the wanted mode
// at once; changing it afterwards is a test of its own below. The definition and the field object
// are checked separately, since both carry a data type.
TEST_P(FieldKinds, ColumnTypesBecomeFieldTypes) {
    const KindCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetEnableBCD(row.enableBCD);
    dataSet.SetRecordset(ado::Recordset::Create({column("F", row.adoType)}));
    ASSERT_EQ(dataSet.FieldDefs().Count(), 1);
    EXPECT_EQ(dataSet.FieldDefs()[0].DataType(), row.fieldType);
    ASSERT_EQ(dataSet.FieldCount(), 1);
    EXPECT_EQ(dataSet.Fields(0)->DataType(), row.fieldType);
    // Compares the characters, not the pointers. A field class without its own Q_OBJECT would
    // report its base class's name here.
    EXPECT_STREQ(dataSet.Fields(0)->metaObject()->className(), row.fieldClass);
}

// Several column types share one field class, and DataType keeps them apart: TIntegerField serves
// ftSmallint, ftInteger, ftWord and ftLargeint. An unsigned 32-bit column becomes ftLargeint
// because its upper half does not fit a signed 32-bit integer. Binary columns get the plain
// TField.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldKinds,
    testing::Values(
        KindCase{"TinyInt", ado::adTinyInt, true, vcl::ftSmallint, "vcl::TIntegerField"},
        KindCase{"SmallInt", ado::adSmallInt, true, vcl::ftSmallint, "vcl::TIntegerField"},
        KindCase{"Integer", ado::adInteger, true, vcl::ftInteger, "vcl::TIntegerField"},
        KindCase{"UnsignedSmallInt", ado::adUnsignedSmallInt, true, vcl::ftWord,
                 "vcl::TIntegerField"},
        KindCase{"UnsignedInt", ado::adUnsignedInt, true, vcl::ftLargeint, "vcl::TIntegerField"},
        KindCase{"BigInt", ado::adBigInt, true, vcl::ftLargeint, "vcl::TIntegerField"},
        KindCase{"Double", ado::adDouble, true, vcl::ftFloat, "vcl::TFloatField"},
        KindCase{"Single", ado::adSingle, true, vcl::ftFloat, "vcl::TFloatField"},
        KindCase{"CurrencyBCD", ado::adCurrency, true, vcl::ftBCD, "vcl::TBCDField"},
        KindCase{"DecimalBCD", ado::adDecimal, true, vcl::ftBCD, "vcl::TBCDField"},
        KindCase{"NumericBCD", ado::adNumeric, true, vcl::ftBCD, "vcl::TBCDField"},
        KindCase{"CurrencyWithoutBCD", ado::adCurrency, false, vcl::ftFloat, "vcl::TFloatField"},
        KindCase{"DecimalWithoutBCD", ado::adDecimal, false, vcl::ftFloat, "vcl::TFloatField"},
        KindCase{"NumericWithoutBCD", ado::adNumeric, false, vcl::ftFloat, "vcl::TFloatField"},
        KindCase{"Boolean", ado::adBoolean, true, vcl::ftBoolean, "vcl::TBooleanField"},
        KindCase{"Date", ado::adDate, true, vcl::ftDateTime, "vcl::TDateTimeField"},
        KindCase{"DBTimeStamp", ado::adDBTimeStamp, true, vcl::ftDateTime, "vcl::TDateTimeField"},
        KindCase{"DBDate", ado::adDBDate, true, vcl::ftDate, "vcl::TDateField"},
        KindCase{"DBTime", ado::adDBTime, true, vcl::ftTime, "vcl::TTimeField"},
        KindCase{"VarChar", ado::adVarChar, true, vcl::ftString, "vcl::TStringField"},
        KindCase{"VarWChar", ado::adVarWChar, true, vcl::ftWideString, "vcl::TStringField"},
        KindCase{"WChar", ado::adWChar, true, vcl::ftWideString, "vcl::TStringField"},
        KindCase{"LongVarWChar", ado::adLongVarWChar, true, vcl::ftWideString, "vcl::TStringField"},
        KindCase{"GUID", ado::adGUID, true, vcl::ftGuid, "vcl::TStringField"},
        KindCase{"VarBinary", ado::adVarBinary, true, vcl::ftVarBytes, "vcl::TField"}),
    qztest::ParamName());

// Confirms that the switch is on by default, then turns it off with a row other than the first
// active, so that a data set which reopened at the top would be noticed.
TEST(FieldKindsSwitch, SwitchingBCDWhileOpenRemakesTheFieldsOnTheSameRow) {
    TADODataSet dataSet;
    EXPECT_TRUE(dataSet.EnableBCD());
    dataSet.SetRecordset(fundRows());
    dataSet.SetRecNo(2);
    ASSERT_EQ(dataSet.FieldByName("en_je")->DataType(), vcl::ftBCD);
    // Created after the record set is attached, so the signals of opening are not counted and
    // exactly one is expected from the switch.
    QSignalSpy changed(&dataSet, &vcl::TDataSet::layoutChanged);

    dataSet.SetEnableBCD(false);
    EXPECT_EQ(changed.count(), 1);
    // The field is looked up again because the switch replaces a TBCDField with a TFloatField, so
    // a pointer taken before it does not lead to the new field.
    EXPECT_EQ(dataSet.FieldByName("en_je")->DataType(), vcl::ftFloat);
    EXPECT_EQ(dataSet.FieldDefs().Find("en_je").DataType(), vcl::ftFloat);
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("en_je")->AsFloat(), -1234.123456789);
}

// A decimal column holds every digit: a BCD field shows them all; a float field (BCD off) sees
// the nearest double.
struct ExactCase {
    std::string name;
    ado::DataTypeEnum adoType;
    // Kept as text because a C++ floating-point literal would already have lost digits: a double
    // holds about 17, and one case has 38.
    const char* held;
    // Trailing zeros are not shown: -19.500000000 reads as -19.5.
    const char* bcdText; // AsString of the BCD field
};

class ExactDecimalFields : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactDecimalFields, BCDShowsEveryDigitAndAFloatFieldTheNearestDouble) {
    const ExactCase& row = GetParam();
    ado::RecordsetPtr records = ado::Recordset::Create({column("en_je", row.adoType)});
    records->AppendRow({QString::fromLatin1(row.held)});
    TADODataSet dataSet;
    dataSet.SetRecordset(records);
    vcl::TField* bcd = dataSet.FieldByName("en_je");
    EXPECT_EQ(bcd->AsString(), QString::fromLatin1(row.bcdText));
    // The dereference relies on the text parsing as a decimal, so each case in the table must hold
    // a valid number.
    EXPECT_EQ(bcd->Value(), QVariant::fromValue(*ado::Decimal::fromText(row.held)));

    dataSet.SetEnableBCD(false);
    vcl::TField* real = dataSet.FieldByName("en_je");
    // strtod rounds the same text straight to a double. The comparisons below are exact, with no
    // tolerance, so a conversion that rounded twice on its way through another form could be
    // caught.
    const double nearest = std::strtod(row.held, nullptr);
    EXPECT_EQ(real->Value(), QVariant(nearest)) << "a double, not the decimal";
    EXPECT_EQ(real->AsFloat(), nearest);
}

INSTANTIATE_TEST_SUITE_P(Table, ExactDecimalFields,
                         testing::Values(ExactCase{"Numeric19Digits", ado::adNumeric,
                                                   "1234567890.123456789", "1234567890.123456789"},
                                         ExactCase{"NumericTrailingZeros", ado::adNumeric,
                                                   "-19.500000000", "-19.5"},
                                         ExactCase{"CurrencyLargest", ado::adCurrency,
                                                   "922337203685477.5807", "922337203685477.5807"},
                                         ExactCase{"DecimalOf38Digits", ado::adDecimal,
                                                   "12345678901234567890.123456789012345678",
                                                   "12345678901234567890.123456789012345678"}),
                         qztest::ParamName());

// --- definitions and attributes ---

TEST(FieldDefs, DefinitionsCarrySizeScaleAndAttributes) {
    // The three columns differ in their flags so that each expected attribute can be traced to one
    // of them. The last argument for L_ID hides it.
    ado::FieldInfo code = column("vc_code", ado::adWChar, ado::adFldFixed);
    code.definedSize = 6;
    ado::FieldInfo amount = column("en_je", ado::adDecimal, ado::adFldMayBeNull);
    ado::FieldInfo key = column("L_ID", ado::adInteger, ado::adFldUpdatable, true);
    TADODataSet dataSet;
    dataSet.SetRecordset(ado::Recordset::Create({key, code, amount}));

    const vcl::TFieldDefs& defs = dataSet.FieldDefs();
    ASSERT_EQ(defs.Count(), 3);
    // Attributes partly follow from what is absent: without adFldMayBeNull a column is required,
    // and without adFldUpdatable it is read-only. L_ID is updatable but not nullable, so it is
    // required and not read-only; vc_code lacks both flags and is fixed as well; en_je may be
    // null, so only read-only is left.
    EXPECT_EQ(defs[0].Attributes(), vcl::faHiddenCol | vcl::faRequired);
    EXPECT_EQ(defs[1].Attributes(), vcl::faRequired | vcl::faReadonly | vcl::faFixed);
    EXPECT_EQ(defs[1].Size(), 6);
    EXPECT_EQ(defs[2].Attributes(), vcl::TFieldAttributes(vcl::faReadonly));
    EXPECT_EQ(defs[2].Size(), 9) << "a BCD definition's size is its scale";
    EXPECT_EQ(defs[2].Precision(), 18);
    EXPECT_EQ(defs[2].FieldNo(), 3);

    // Names match without regard to case. A missing name gives -1 from IndexOf but an exception
    // from Find, so callers choose between testing and catching.
    EXPECT_EQ(defs.IndexOf("EN_JE"), 2);
    EXPECT_EQ(defs.IndexOf("nope"), -1);
    EXPECT_THROW(defs.Find("nope"), vcl::EDatabaseError);

    // The hidden column has a definition but no field.
    EXPECT_EQ(dataSet.FieldCount(), 2);
    EXPECT_EQ(dataSet.FindField("L_ID"), nullptr);
    auto* bcd = qobject_cast<vcl::TBCDField*>(dataSet.FieldByName("en_je"));
    ASSERT_NE(bcd, nullptr);
    EXPECT_EQ(bcd->Size(), 9);
    EXPECT_EQ(bcd->Precision(), 18);
    // Index counts the fields that exist, from 0, while FieldNo counts the record set's columns,
    // from 1. With L_ID hidden, en_je is the second field (index 1) but still the third column.
    EXPECT_EQ(bcd->Index(), 1);
    EXPECT_EQ(bcd->FieldNo(), 3);
    EXPECT_EQ(bcd->DataSet(), &dataSet);
}

TEST(FieldLookup, ByNameWithoutRegardToCaseAndAClearErrorWhenMissing) {
    TADODataSet dataSet;
    // The object name becomes the prefix of the error message checked at the end of this test.
    dataSet.setObjectName("ADODataSet1");
    EXPECT_THROW(dataSet.FieldByName("L_ID"), vcl::EDatabaseError) << "closed: no fields";
    dataSet.SetRecordset(fundRows());
    EXPECT_EQ(dataSet.FieldByName("l_id"), dataSet.Fields(0));
    EXPECT_EQ(dataSet.FindField("VC_NAME")->FieldName(), "vc_name");
    EXPECT_EQ(dataSet.FindField("vc_secret"), nullptr);
    // An index outside the range gives null at either end instead of throwing, unlike FieldByName
    // with an unknown name.
    EXPECT_EQ(dataSet.Fields(5), nullptr);
    EXPECT_EQ(dataSet.Fields(-1), nullptr);
    try {
        dataSet.FieldByName("nope");
        FAIL() << "no error for a missing field";
    } catch (const vcl::EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "ADODataSet1: Field 'nope' not found");
    }
}

// --- values ---

struct ValueCase {
    std::string name;
    ado::DataTypeEnum type;
    QVariant stored;
    QString asString;
    // Holding results as text lets one column of the table state either a number or the exception
    // expected in its place.
    QString asInteger; // the number, or the exception's name
    QString asFloat;   // the number, or the exception's name
    QString asBoolean; // "true", "false", or the exception's name
};

// Turns a read into comparable text. Only these two exceptions are translated; any other passes
// through and fails the test.
QString outcome(const std::function<QString()>& read) {
    try {
        return read();
    } catch (const vcl::EConvertError&) {
        return QStringLiteral("EConvertError");
    } catch (const vcl::EDatabaseError&) {
        return QStringLiteral("EDatabaseError");
    }
}

class FieldValues : public testing::TestWithParam<ValueCase> {};

// Reads one stored value through each accessor in turn. The field has no display format, so
// DisplayText must equal AsString.
TEST_P(FieldValues, TheActiveRowReadsAsEachKind) {
    const ValueCase& row = GetParam();
    TADODataSet dataSet;
    const ado::RecordsetPtr rows = ado::Recordset::Create({column("F", row.type)});
    rows->AppendRow({row.stored});
    dataSet.SetRecordset(rows);
    const vcl::TField* field = dataSet.Fields(0);
    EXPECT_EQ(field->IsNull(), row.stored.isNull());
    EXPECT_EQ(field->AsString(), row.asString);
    EXPECT_EQ(outcome([&] { return QString::number(field->AsInteger()); }), row.asInteger);
    EXPECT_EQ(outcome([&] {
                  // Asks for the fewest digits that still identify the double, so the table can
                  // state 45352.75 or 1e-07 without padding.
                  return QString::number(field->AsFloat(), 'g', QLocale::FloatingPointShortest);
              }),
              row.asFloat);
    EXPECT_EQ(outcome([&] { return QString(field->AsBoolean() ? "true" : "false"); }),
              row.asBoolean);
    EXPECT_EQ(field->DisplayText(), row.asString);
}

// The two exceptions mean different things: EDatabaseError says that this kind of field does not
// offer the conversion, EConvertError that it does but this value cannot be converted. So 2^40
// fails as a 32-bit integer yet reads as a float, and a Boolean refuses both numbers. Rounding to
// an integer takes halves to the even neighbour, 2.5 to 2. Null reads as empty text, 0 and false.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldValues,
    testing::Values(
        ValueCase{"Integer", ado::adInteger, -42, "-42", "-42", "-42", "EDatabaseError"},
        ValueCase{"NullInteger", ado::adInteger, QVariant(), "", "0", "0", "false"},
        ValueCase{"BigIntBeyond32Bits", ado::adBigInt, qlonglong(1) << 40, "1099511627776",
                  "EConvertError", "1099511627776", "EDatabaseError"},
        ValueCase{"DecimalKeepsEveryPlace", ado::adDecimal, 1.123456789, "1.123456789", "1",
                  "1.123456789", "EDatabaseError"},
        ValueCase{"DecimalHalfRoundsToEven", ado::adDecimal, 2.5, "2.5", "2", "2.5",
                  "EDatabaseError"},
        ValueCase{"DoubleInPlainForm", ado::adDouble, 1e20, "100000000000000000000",
                  "EConvertError", "1e+20", "EDatabaseError"},
        ValueCase{"TinyDoubleInPlainForm", ado::adDouble, 1e-7, "0.0000001", "0", "1e-07",
                  "EDatabaseError"},
        ValueCase{"NumberText", ado::adVarWChar, " 12 ", " 12 ", "12", "12", "false"},
        ValueCase{"WordText", ado::adVarWChar, "abc", "abc", "EConvertError", "EConvertError",
                  "false"},
        ValueCase{"TrueText", ado::adVarWChar, "yes", "yes", "EConvertError", "EConvertError",
                  "true"},
        ValueCase{"NullText", ado::adVarWChar, QVariant(), "", "0", "0", "false"},
        ValueCase{"Boolean", ado::adBoolean, true, "True", "EDatabaseError", "EDatabaseError",
                  "true"},
        ValueCase{"Date", ado::adDBDate, "2024-03-01", "2024-03-01", "EDatabaseError", "45352",
                  "EDatabaseError"},
        ValueCase{"DateTime", ado::adDBTimeStamp, "2024-03-01 18:00:00", "2024-03-01 18:00:00",
                  "EDatabaseError", "45352.75", "EDatabaseError"},
        ValueCase{"Time", ado::adDBTime, "06:00:00", "06:00:00", "EDatabaseError", "0.25",
                  "EDatabaseError"}),
    qztest::ParamName());

// A TDateTime counts days, with the time as a fraction: 2024-03-01 is 45352, and noon adds 0.5.
// Text columns are parsed, while an integer column is refused even though it holds a number.
TEST(FieldDates, DatesAndDateTextsReadAsTDateTime) {
    TADODataSet dataSet;
    const ado::RecordsetPtr rows = ado::Recordset::Create(
        {column("d", ado::adDBDate), column("t", ado::adVarWChar), column("n", ado::adInteger)});
    rows->AppendRow({"2024-03-01", "2024-03-01 12:00:00", 7});
    rows->AppendRow({QVariant(), "1 March", QVariant()});
    dataSet.SetRecordset(rows);
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("d")->AsDateTime(), 45352.0);
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("t")->AsDateTime(), 45352.5);
    EXPECT_THROW(dataSet.FieldByName("n")->AsDateTime(), vcl::EDatabaseError);
    // On the second row the Null date reads as 0.0 without an error, while text that is no date
    // raises EConvertError. The same lookups give new results because a field reads the active
    // row.
    dataSet.Next();
    EXPECT_DOUBLE_EQ(dataSet.FieldByName("d")->AsDateTime(), 0.0);
    EXPECT_THROW(dataSet.FieldByName("t")->AsDateTime(), vcl::EConvertError);
}

// A date-time has no zone: one at a clock time that the local clock skips (a daylight-saving
// gap) reads and shows as written, not empty.
TEST(FieldDates, ADateTimeTheLocalClockSkipsShowsAsWritten) {
    // Must be a named object that lives to the end of the test, as the zone has to apply while the
    // field is read. In Berlin the clock goes from 02:00 to 03:00 on that morning, so 02:30 never
    // occurs there.
    const qztest::LocalTimeZone zone("Europe/Berlin");
    TADODataSet dataSet;
    const ado::RecordsetPtr rows = ado::Recordset::Create({column("d", ado::adDBTimeStamp)});
    rows->AppendRow({"2026-03-29 02:30:00"});
    dataSet.SetRecordset(rows);
    const vcl::TField* field = dataSet.FieldByName("d");
    EXPECT_EQ(field->AsString(), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("2026-03-29 02:30:00"));
    // Half past two is 2.5 of 24 hours, so the gap must not move the time: reading it as 03:30
    // would give 3.5 / 24.
    EXPECT_DOUBLE_EQ(field->AsDateTime(), vcl::toDateTime(QDate(2026, 3, 29)) + 2.5 / 24);
}

// --- display ---

struct FormatCase {
    std::string name;
    // Row number in fundRows, counted from 1.
    int recNo;
    // A semicolon separates the mask for positive values and zero from the one for negative
    // values. With a single section, negative values use it too and get a minus sign.
    QString format;
    QString displayText;
};

class FieldDisplayFormats : public testing::TestWithParam<FormatCase> {};

// Each mask is tried on both kinds of field that en_je can become, as the digits shown must not
// depend on whether the value is held as a decimal or as a double.
TEST_P(FieldDisplayFormats, NumericFieldsShowTheirValueThroughTheMask) {
    const FormatCase& row = GetParam();
    for (const bool enableBCD : {true, false}) {
        TADODataSet dataSet;
        dataSet.SetEnableBCD(enableBCD);
        dataSet.SetRecordset(fundRows());
        auto* amount = qobject_cast<vcl::TNumericField*>(dataSet.FieldByName("en_je"));
        ASSERT_NE(amount, nullptr);
        // Set before the data set moves to the row under test, so the text has to be made from the
        // row that is active when DisplayText is called.
        amount->SetDisplayFormat(row.format);
        dataSet.SetRecNo(row.recNo);
        EXPECT_EQ(amount->DisplayText(), row.displayText) << "EnableBCD " << enableBCD;
    }
}

// In 0.0000##### four places are always shown and five more only if needed: 1.5 gives 1.5000 and
// -1234.123456789 shows all nine. The comma that groups thousands stands only in that mask's
// negative section. With ,##0.00 the value is rounded, 1234567.891 to 1,234,567.89. Null gives
// empty text, not a formatted zero.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldDisplayFormats,
    testing::Values(FormatCase{"UnitAmountPositive", 1, "0.0000#####;-,0.0000#####", "1.5000"},
                    FormatCase{"UnitAmountNegativeGrouped", 2, "0.0000#####;-,0.0000#####",
                               "-1,234.123456789"},
                    FormatCase{"UnitAmountZero", 3, "0.0000#####;-,0.0000#####", "0.0000"},
                    FormatCase{"UnitAmountNull", 4, "0.0000#####;-,0.0000#####", ""},
                    FormatCase{"SharesGrouped", 5, ",##0.00", "1,234,567.89"},
                    FormatCase{"SharesNegative", 2, ",##0.00", "-1,234.12"},
                    FormatCase{"NoFormatIsPlain", 5, "", "1234567.891"}),
    qztest::ParamName());

TEST(FieldDisplay, LabelsVisibilityAndFormatsAskTheControlsToRepaint) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    vcl::TField* name = dataSet.FieldByName("vc_name");
    auto* amount = qobject_cast<vcl::TNumericField*>(dataSet.FieldByName("en_je"));
    // Starts counting after the fields exist, so only the changes made below are recorded.
    QSignalSpy changed(&dataSet, &vcl::TDataSet::layoutChanged);

    EXPECT_EQ(name->DisplayLabel(), "vc_name");
    name->SetDisplayLabel("基金名称");
    name->SetDisplayLabel("基金名称");
    EXPECT_EQ(name->DisplayLabel(), "基金名称");
    EXPECT_TRUE(name->Visible());
    name->SetVisible(false);
    amount->SetDisplayFormat(",##0.00");
    amount->SetDisplayFormat(",##0.00");
    // Five setter calls but three signals: the label and the format are each set twice to the same
    // text, and the repeat must not cause another repaint.
    EXPECT_EQ(changed.count(), 3);

    // Read by name, as published properties are.
    EXPECT_EQ(amount->property("DisplayFormat").toString(), ",##0.00");
    EXPECT_EQ(name->property("DisplayLabel").toString(), "基金名称");
}

} // namespace
