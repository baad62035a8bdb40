/*
 * Checks how a record set built in memory takes in fields and rows: what AppendRow converts to a
 * field's type, what it refuses, and which field lists Create rejects. Two parameterised tests do
 * most of the work, each case being a type and an input put through a fresh record set, so no
 * state passes between cases. ConversionTest reads the stored value back and compares both type
 * and value, while RefusalTest expects ado::Error and no added row. The BuildTest tests cover what
 * does not hang on one value: the length of a row, field names and types, and attribute bits.
 */
#include "ParamName.h"
#include "QtPrinters.h"
#include "data/Recordset.h"
#include "test_recordset_fixture.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

using recordset_test::exact;

// Sets only the name and the type, so everything else, attributes included, keeps the default of
// FieldInfo. The default name serves tests with a single field; Create refuses two fields of the
// same name, so lists of fields must pass their own.
ado::FieldInfo fieldOf(ado::DataTypeEnum type, const char* name = "f") {
    ado::FieldInfo field;
    field.name = QString::fromLatin1(name);
    field.type = type;
    return field;
}

// One input and what a field of the given type must hold after it. Several cases exist to catch a
// detour through double: 9007199254740993 is 2^53 + 1, which a double cannot hold, so a parser
// using one would store 9007199254740992. Others pin down rounding and zones: a time ending in
// 30.1239 seconds is cut to 123 ms, not rounded to 124, and 18:20:30+08:00 is 10:20:30 UTC,
// expected back as local time.
struct ConversionCase {
    std::string name;
    ado::DataTypeEnum type;
    QVariant input;
    QVariant expected; // invalid: Null

    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a
    // dump of the struct's bytes.
    friend void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Reads the value straight after appending, without a move: the first row added to an empty record
// set becomes the current one.
TEST_P(ConversionTest, StoresTheValueInTheFieldsType) {
    const ConversionCase& c = GetParam();
    ado::RecordsetPtr records = ado::Recordset::Create({fieldOf(c.type)});
    records->AppendRow({c.input});
    const QVariant value = records->Value(0);
    // The types are compared on their own because QVariant's equality converts between numeric
    // types: an int 42 equals a 42LL, so the value check alone would accept an integer stored in
    // the wrong width.
    EXPECT_EQ(value.metaType(), c.expected.metaType());
    EXPECT_EQ(value, c.expected);
}

// Local time, as this QDateTime constructor makes it, which is how text without a zone is expected
// to be read.
const QDateTime march1At1020(QDate(2024, 3, 1), QTime(10, 20, 30));

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ConversionTest, ::testing::Values(
    ConversionCase{"IntegerFromText",        ado::adInteger, QStringLiteral(" 42 "), 42LL},
    ConversionCase{"IntegerFromWholeDouble", ado::adInteger, 42.0, 42LL},
    ConversionCase{"IntegerFromWholeDecimalText", ado::adBigInt, QStringLiteral("1.0e3"), 1000LL},
    ConversionCase{"IntegerFromBool",        ado::adSmallInt, true, 1LL},
    ConversionCase{"BlankTextIsNullForNumbers", ado::adInteger, QStringLiteral("  "), QVariant()},
    ConversionCase{"InvalidIsNull",          ado::adVarWChar, QVariant(), QVariant()},
    ConversionCase{"EmptyTextStaysText",     ado::adVarWChar, QString(), QString()},
    ConversionCase{"BooleanFromText",        ado::adBoolean, QStringLiteral("True"), true},
    ConversionCase{"BooleanFromZeroText",    ado::adBoolean, QStringLiteral("0"), false},
    ConversionCase{"BooleanFromNumber",      ado::adBoolean, -1, true},
    ConversionCase{"DecimalFromText",        ado::adDecimal, QStringLiteral("-12.345"), exact("-12.345")},
    ConversionCase{"CurrencyFromInteger",    ado::adCurrency, 7, exact("7")},
    ConversionCase{"NumericFromDoubleIsItsShortestText", ado::adNumeric, 0.1, exact("0.1")},
    ConversionCase{"NumericOf19DigitsExact", ado::adNumeric, QStringLiteral("1234567890.123456789"), exact("1234567890.123456789")},
    ConversionCase{"CurrencyLargestExact",   ado::adCurrency, QStringLiteral("922337203685477.5807"), exact("922337203685477.5807")},
    ConversionCase{"BigIntAboveDoublePrecision", ado::adBigInt, QStringLiteral("9007199254740993"), 9007199254740993LL},
    ConversionCase{"BigIntFromWholeDecimalTextExact", ado::adBigInt, QStringLiteral("9007199254740993.0"), 9007199254740993LL},
    ConversionCase{"UnsignedBigIntLargest",  ado::adUnsignedBigInt, std::numeric_limits<qulonglong>::max(), std::numeric_limits<qulonglong>::max()},
    ConversionCase{"UnsignedBigIntFromText", ado::adUnsignedBigInt, QStringLiteral("9223372036854775808"), qulonglong(1) << 63},
    ConversionCase{"DateTimeFromText",       ado::adDBTimeStamp, QStringLiteral("2024-03-01T10:20:30"), march1At1020},
    ConversionCase{"DateTimeWithSpace",      ado::adDate, QStringLiteral("2024-03-01 10:20:30"), march1At1020},
    ConversionCase{"DateTimeFromDateText",   ado::adDBTimeStamp, QStringLiteral("2024-03-01"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
    ConversionCase{"DateTimeFromQDate",      ado::adDBTimeStamp, QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
    ConversionCase{"DateTimeMilliseconds",   ado::adDBTimeStamp, QStringLiteral("2024-03-01T10:20:30.1239"), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 123))},
    ConversionCase{"DateTimeInUtcToLocal",   ado::adDBTimeStamp, QStringLiteral("2024-03-01T10:20:30Z"), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), QTimeZone::utc()).toLocalTime()},
    ConversionCase{"DateTimeWithOffset",     ado::adDBTimeStamp, QStringLiteral("2024-03-01T18:20:30+08:00"), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), QTimeZone::utc()).toLocalTime()},
    ConversionCase{"DateFromText",           ado::adDBDate, QStringLiteral("2024-03-01"), QDate(2024, 3, 1)},
    ConversionCase{"DateFromMidnight",       ado::adDBDate, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDate(2024, 3, 1)},
    ConversionCase{"TimeFromText",           ado::adDBTime, QStringLiteral("10:20"), QTime(10, 20)},
    ConversionCase{"TextFromNumber",         ado::adVarWChar, 12, QStringLiteral("12")},
    ConversionCase{"TextFromDouble",         ado::adVarWChar, 0.1, QStringLiteral("0.1")},
    ConversionCase{"TextFromUtf8Bytes",      ado::adVarChar, QByteArray("\xe6\x88\x90"), QStringLiteral("成")},
    ConversionCase{"GuidKeepsItsText",       ado::adGUID, QStringLiteral("{12345678-1234-1234-1234-123456789ABC}"), QStringLiteral("{12345678-1234-1234-1234-123456789ABC}")},
    ConversionCase{"Binary",                 ado::adVarBinary, QByteArray("\0\1\2", 3), QByteArray("\0\1\2", 3)}),
    qztest::ParamName());
// clang-format on

struct RefusalCase {
    std::string name;
    ado::DataTypeEnum type;
    // Its toString() text must turn up in the error message, so choose inputs whose text is not
    // empty; an empty one would be found in any message.
    QVariant input;

    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, RefusesNamingFieldAndValueAndAddsNoRow) {
    const RefusalCase& c = GetParam();
    // The bad value goes into the second field, after a good one. A row added before all its
    // values were converted would then show up in the row count below.
    ado::RecordsetPtr records =
        ado::Recordset::Create({fieldOf(ado::adInteger, "before"), fieldOf(c.type, "EN_QYJE")});
    try {
        records->AppendRow({1, c.input});
        // FAIL records the failure and returns from the test, so an accepted value does not reach
        // the checks after the catch block.
        FAIL() << "accepted";
    } catch (const ado::Error& error) {
        const std::string what = error.what();
        // Naming the field matters in a wide row: the message must point at EN_QYJE, not at the
        // field before it, whose value was fine.
        EXPECT_NE(what.find("EN_QYJE"), std::string::npos) << what;
        EXPECT_NE(what.find(c.input.toString().toStdString()), std::string::npos) << what;
    }
    EXPECT_EQ(records->RecordCount(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, RefusalTest, ::testing::Values(
    RefusalCase{"Fraction",           ado::adInteger, 4.5},
    RefusalCase{"Word",               ado::adInteger, QStringLiteral("abc")},
    RefusalCase{"TinyIntOutOfRange",  ado::adTinyInt, 300},
    RefusalCase{"UnsignedNegative",   ado::adUnsignedInt, -1},
    RefusalCase{"CommaDecimal",       ado::adDouble, QStringLiteral("1,5")},
    RefusalCase{"NotANumber",         ado::adDouble, QStringLiteral("nan")},
    RefusalCase{"Infinity",           ado::adDecimal, std::numeric_limits<double>::infinity()},
    RefusalCase{"BooleanWord",        ado::adBoolean, QStringLiteral("yes")},
    RefusalCase{"NoSuchDay",          ado::adDBTimeStamp, QStringLiteral("2024-02-30")},
    RefusalCase{"DateWithTimeOfDay",  ado::adDBDate, QStringLiteral("2024-03-01T10:00:00")},
    RefusalCase{"HourTwentyFive",     ado::adDBTime, QStringLiteral("25:00")},
    RefusalCase{"NumberAsDate",       ado::adDBTimeStamp, 45000},
    RefusalCase{"NotAGuid",           ado::adGUID, QStringLiteral("not-a-guid")},
    RefusalCase{"TextAsBinary",       ado::adVarBinary, QStringLiteral("00ff")}),
    qztest::ParamName());
// clang-format on

TEST(BuildTest, RefusesMoreValuesThanFields) {
    ado::RecordsetPtr records = ado::Recordset::Create({fieldOf(ado::adInteger)});
    // Two values for one field are refused as a whole; the count of 1 after the next append shows
    // that this attempt left no row behind.
    EXPECT_THROW(records->AppendRow({1, 2}), ado::Error);
    // Too few values are allowed, down to none at all: the row is still added.
    records->AppendRow({});
    EXPECT_EQ(records->RecordCount(), 1);
    EXPECT_FALSE(records->Value(0).isValid()) << "missing values are Null";
}

// Field names are looked up without regard to case, so "Code" and "CODE" would both answer to the
// same name, and an empty name could not be asked for sensibly.
TEST(BuildTest, RefusesFieldsThatCannotBeTold) {
    EXPECT_THROW(
        ado::Recordset::Create({fieldOf(ado::adInteger, "Code"), fieldOf(ado::adVarWChar, "CODE")}),
        ado::Error);
    EXPECT_THROW(ado::Recordset::Create({fieldOf(ado::adInteger, "")}), ado::Error);
    // The cast passes a number as a type to show that Create checks the value itself instead of
    // relying on the enum. adEmpty below is a proper enumerator and is refused all the same.
    EXPECT_THROW(ado::Recordset::Create({fieldOf(static_cast<ado::DataTypeEnum>(9999))}),
                 ado::Error);
    EXPECT_THROW(ado::Recordset::Create({fieldOf(ado::adEmpty)}), ado::Error);
}

// For the text fields here the type alone decides the two bits, whatever the caller passed:
// adWChar gains the fixed bit and adLongVarChar the long bit.
TEST(BuildTest, FixedAndLongBitsFollowTextAndBinaryTypes) {
    ado::FieldInfo fixedText = fieldOf(ado::adWChar, "a");
    ado::FieldInfo longText = fieldOf(ado::adLongVarChar, "b");
    ado::FieldInfo plainText = fieldOf(ado::adVarWChar, "c");
    // Both bits are wrong for adVarWChar and must be removed, while the key bit, which says
    // nothing about the type, must survive.
    plainText.attributes = ado::adFldFixed | ado::adFldLong | ado::adFldKeyColumn;
    ado::FieldInfo number = fieldOf(ado::adInteger, "d");
    // For a number the caller's bit is kept as given.
    number.attributes = ado::adFldFixed;
    ado::RecordsetPtr records = ado::Recordset::Create({fixedText, longText, plainText, number});
    EXPECT_EQ(records->Field(0).attributes, ado::adFldFixed);
    EXPECT_EQ(records->Field(1).attributes, ado::adFldLong);
    EXPECT_EQ(records->Field(2).attributes, ado::adFldKeyColumn);
    EXPECT_EQ(records->Field(3).attributes, ado::adFldFixed);
}

} // namespace
