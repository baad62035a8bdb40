/*
 * Drives a currency edit with simulated key, focus and clipboard events in a shown window and
 * checks the resulting text, value and number of change notifications. The fixture starts with the
 * focus in a plain edit, so a test enters the currency edit by Backtab, types, and leaves by Tab,
 * which switches between the number being edited and its formatted display. Tables of keys and
 * expected results run over the same path, with limits set before typing because keys are judged
 * as they arrive. Later tests cover grouping during editing and numbers with more digits than a
 * double can carry.
 */
#include "ui/controls/TCurrencyEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using vcl::TCurrencyEdit;

/// A window holding the edit and a plain edit after it, so that the focus can enter and
/// leave the currency edit by Tab as a user moves it.
class CurrencyEditWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        edit = new TCurrencyEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->OnChange = vcl::TNotifyEvent(nullptr, [this](QObject*) { ++changes; });
        window.show();
        window.activateWindow();
        // Key focus exists only in an active window, so hasFocus() in the helpers would be false
        // without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }

    /// Tabs into the edit (which selects its text, so typing replaces it) and types.
    void typeIn(const QString& keys) {
        // Backtab goes to the edit because it was created just before `other` and so precedes it
        // in the tab order. When the edit already has the focus, the keys continue at the caret
        // instead of replacing the text.
        if (!edit->hasFocus())
            QTest::keyClick(other, Qt::Key_Backtab);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, keys);
    }
    void leave() {
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus());
    }

    // Parent of both edits, which it deletes, so the raw pointers below need no cleanup.
    QWidget window;
    TCurrencyEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    // Number of OnChange calls so far. Setting a value from code counts too, so a test that
    // prepares a value resets this first.
    int changes = 0;
};

struct TypingCase {
    const char* name;
    int decimalPlaces;
    // Both limits at 0 mean no limit: -42 and 1234.5 are then accepted. With 0 and 100 the 0 does
    // count, and the minus sign is refused.
    double minValue;
    double maxValue;
    // 0 leaves the length unlimited.
    int maxLength;
    const char* keys;
    const char* textAfter;
    // Differs from the number in textAfter when that number is still below minValue.
    double valueAfter;
};

class TypingTest : public CurrencyEditWindow, public ::testing::WithParamInterface<TypingCase> {};

// The focus stays in the edit until the checks are done, so text() is what the typing left, not
// the display format.
TEST_P(TypingTest, AcceptsOnlyANumberWithinTheLimits) {
    const TypingCase& c = GetParam();
    edit->SetDecimalPlaces(c.decimalPlaces);
    edit->SetMinValue(c.minValue);
    edit->SetMaxValue(c.maxValue);
    edit->SetMaxLength(c.maxLength);

    typeIn(QString::fromUtf8(c.keys));

    EXPECT_EQ(edit->text(), QString::fromUtf8(c.textAfter));
    EXPECT_DOUBLE_EQ(edit->Value(), c.valueAfter);
}

// A key is refused when the number it would make passes a limit on the far side of zero: with -50
// as minimum, "-6" stands but the 0 that would make -60 is dropped. A number still short of a
// positive minimum is let through, since more digits may reach it: with 10 to 100, "5" stays as
// text while Value() already gives 10.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTest,
    ::testing::Values(TypingCase{"DigitsAndAPoint", 2, 0, 0, 0, "1234.5", "1234.5", 1234.5},
                      TypingCase{"LettersRefused", 2, 0, 0, 0, "12a3 ", "123", 123},
                      TypingCase{"SecondPointRefused", 2, 0, 0, 0, "1.2.3", "1.23", 1.23},
                      TypingCase{"LeadingMinus", 2, 0, 0, 0, "-42", "-42", -42},
                      TypingCase{"MinusInsideRefused", 2, 0, 0, 0, "4-2", "42", 42},
                      TypingCase{"MinusRefusedWithoutNegativeMin", 2, 0, 100, 0, "-42", "42", 42},
                      TypingCase{"DecimalsBeyondPlacesRefused", 2, 0, 0, 0, "1.234", "1.23", 1.23},
                      TypingCase{"NoPointWithoutPlaces", 0, 0, 0, 0, "1.5", "15", 15},
                      TypingCase{"DigitBeyondMaxValueRefused", 2, 0, 100, 0, "1000", "100", 100},
                      TypingCase{"DigitBelowNegativeMinRefused", 2, -50, 50, 0, "-60", "-6", -6},
                      TypingCase{"UnderPositiveMinHoldsTheLimit", 2, 10, 100, 0, "5", "5", 10},
                      TypingCase{"MaxLengthStopsTyping", 2, 0, 0, 4, "123456", "1234", 1234},
                      TypingCase{"GroupingCommaRefused", 2, 0, 0, 0, "1,234", "1234", 1234}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CurrencyEditWindow, BadKeysNeverLoseTheValue) {
    edit->SetValue(12.5);
    // SetValue above raised OnChange itself; only the keys are to be counted.
    changes = 0;

    // The whole text is selected on entry, so a key that was refused only after deleting the
    // selection would lose 12.5.
    typeIn(QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5")) << "the refused key leaves the selection";
    QTest::keyClicks(edit, QStringLiteral("a,+ "));

    EXPECT_DOUBLE_EQ(edit->Value(), 12.5);
    EXPECT_EQ(changes, 0);
}

// The count goes 1 for "1", 2 for "12", 3 back at "1" and 4 for the empty field, which means 0.
// Leaving adds nothing, and neither does SetValue(0), as the value is 0 already.
TEST_F(CurrencyEditWindow, OnChangeFollowsEveryChangeOfValueOnce) {
    typeIn(QStringLiteral("12"));
    EXPECT_EQ(changes, 2);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(edit->Value(), 0) << "an empty field holds 0";
    EXPECT_EQ(changes, 4);
    leave();

    edit->SetValue(0);
    EXPECT_EQ(changes, 4);
    edit->SetValue(7);
    EXPECT_EQ(changes, 5);
    // With the minimum still 0, a maximum of 5 makes the range active and pulls 7 down to 5, which
    // is a change like any other.
    edit->SetMaxValue(5);
    EXPECT_DOUBLE_EQ(edit->Value(), 5) << "a new limit clamps the value";
    EXPECT_EQ(changes, 6);
}

TEST_F(CurrencyEditWindow, ShowsTheDisplayFormatWithoutFocusAndThePlainNumberWithIt) {
    // The part after the semicolon formats negative numbers, so it has to bring its own minus
    // sign.
    edit->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(edit->text(), QStringLiteral("0.00"));

    typeIn(QStringLiteral("-1234.5"));
    // DisplayText() gives the formatted form even while the focused field shows -1234.5.
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("-1,234.50"));
    leave();
    EXPECT_EQ(edit->text(), QStringLiteral("-1,234.50"));

    QTest::keyClick(other, Qt::Key_Backtab);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234.5"));
    EXPECT_EQ(edit->selectedText(), edit->text()) << "entered by Tab, typing replaces it";
}

// The typed 5 is below the minimum, so the held value is 10. On leaving, the text is rebuilt from
// that value with one decimal, and the 5 disappears.
TEST_F(CurrencyEditWindow, LeavingShowsTheValueTheLimitsLeft) {
    edit->SetMinValue(10);
    edit->SetMaxValue(100);
    edit->SetDecimalPlaces(1);

    typeIn(QStringLiteral("5"));
    leave();

    EXPECT_EQ(edit->text(), QStringLiteral("10.0"));
}

TEST_F(CurrencyEditWindow, LongFormattedTextIsNotCutByMaxLength) {
    edit->SetDecimalPlaces(9);
    edit->SetMaxLength(20);
    edit->SetMaxValue(9999999999.999999999);
    // Four decimals are always written and up to five more only when needed, so 1234567890.5 ends
    // in .5000.
    edit->SetDisplayFormat(QStringLiteral(",0.0000#####;-,0.0000#####"));

    edit->SetValue(1234567890.5);
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567,890.5000"));

    edit->SetValue(1e12);
    EXPECT_DOUBLE_EQ(edit->Value(), 9999999999.999999999) << "program values are clamped";
}

// ---- grouping kept while editing ----------------------------------------------------------

struct GroupedTypingCase {
    const char* name;
    // Counts without the commas: a limit of 4 still allows "1,234", which is five characters long.
    int maxLength;
    const char* keys;
    const char* textAfter;
    double valueAfter;
};

class GroupedTypingTest : public CurrencyEditWindow,
                          public ::testing::WithParamInterface<GroupedTypingCase> {};

// The commas are placed anew as digits arrive, so a typed comma has no fixed position: "12,34"
// becomes "1,234". The caret has to move along with each inserted comma, or the next digit would
// land inside the number.
TEST_P(GroupedTypingTest, PutsTheCommasInPlaceAsTheUserTypes) {
    const GroupedTypingCase& c = GetParam();
    edit->SetFormatOnEditing(true);
    edit->SetMaxLength(c.maxLength);
    typeIn(QString::fromUtf8(c.keys));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.textAfter));
    EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << "the caret stays at the end";
    EXPECT_DOUBLE_EQ(edit->Value(), c.valueAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GroupedTypingTest,
    ::testing::Values(GroupedTypingCase{"Digits", 0, "1234567", "1,234,567", 1234567},
                      GroupedTypingCase{"DecimalsAsTyped", 0, "1234.5", "1,234.5", 1234.5},
                      GroupedTypingCase{"Negative", 0, "-1234", "-1,234", -1234},
                      GroupedTypingCase{"TypedCommasAccepted", 0, "1,234", "1,234", 1234},
                      GroupedTypingCase{"MisplacedCommaMoves", 0, "12,34", "1,234", 1234},
                      GroupedTypingCase{"MaxLengthCountsNoCommas", 4, "123456", "1,234", 1234},
                      GroupedTypingCase{"LettersStillRefused", 0, "12a34", "1,234", 1234}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CurrencyEditWindow, AGroupedFieldShowsItsGroupingWhenEnteredAndKeepsTheCaretAtItsDigit) {
    edit->SetFormatOnEditing(true);
    edit->SetDisplayFormat(QStringLiteral(",0.00"));
    edit->SetValue(1234567);
    // On entry the commas stay but the fixed decimals of the display format go, hence 1,234,567
    // and not 1,234,567.00.
    QTest::keyClick(other, Qt::Key_Backtab);
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567"));

    edit->setCursorPosition(3); // after 1,2
    // The digits become 12934567 and the commas shift. The caret keeps its place by digits, not by
    // characters: three digits and one comma precede it, which is position 4.
    QTest::keyClicks(edit, QStringLiteral("9"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,934,567"));
    EXPECT_EQ(edit->cursorPosition(), 4) << "after the 9";

    // Position 3 now follows "12,". Removing just the comma would bring it straight back by
    // regrouping, so Backspace takes the 2 instead.
    edit->setCursorPosition(3); // behind the first comma
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1,934,567")) << "the digit before the comma goes";
    EXPECT_EQ(edit->cursorPosition(), 1);

    // The caret stands between the 1 and the comma, so Delete passes over the comma and takes the
    // 9, leaving 134567.
    QTest::keyClick(edit, Qt::Key_Delete); // before the comma
    EXPECT_EQ(edit->text(), QStringLiteral("134,567")) << "the digit after the comma goes";
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_DOUBLE_EQ(edit->Value(), 134567);
    leave();
    EXPECT_EQ(edit->text(), QStringLiteral("134,567.00"));
}

// ---- exact values ------------------------------------------------------------------------

/// The record editor's per-unit amount: 9 decimals, at most 20 characters, up to
/// 9999999999.999999999, grouped while editing.
class PerUnitAmount : public CurrencyEditWindow {
protected:
    void SetUp() override {
        // Creates the edit, so it has to run before the settings below.
        CurrencyEditWindow::SetUp();
        edit->SetDecimalPlaces(9);
        edit->SetMaxLength(20);
        // As a double this literal rounds to 10000000000, because doubles of that size lie about
        // 0.000002 apart.
        edit->SetMaxValue(9999999999.999999999);
        edit->SetDisplayFormat(QStringLiteral(",0.0000#####;-,0.0000#####"));
        edit->SetFormatOnEditing(true);
    }
    // `digits` must be a valid number, as the parsed result is dereferenced at once.
    static ado::Decimal decimal(const char* digits) {
        return *ado::Decimal::fromString(QString::fromLatin1(digits));
    }
};

// Comparing Value() alone could not prove the digits survive, since a double cannot hold all
// nineteen; the string from ExactValue() does. Focus changes must not read the number back through
// a double, which would alter it and raise OnChange.
TEST_F(PerUnitAmount, NineteenDigitsAreShownAndReadBackUnchanged) {
    edit->SetExactValue(decimal("9999999999.999999999"));
    EXPECT_EQ(edit->text(), QStringLiteral("9,999,999,999.999999999"));
    EXPECT_EQ(changes, 1);
    QTest::keyClick(other, Qt::Key_Backtab);
    EXPECT_EQ(edit->text(), QStringLiteral("9,999,999,999.999999999"));
    leave();
    EXPECT_EQ(edit->ExactValue().toString(), QStringLiteral("9999999999.999999999"));
    EXPECT_EQ(changes, 1) << "entering and leaving changes nothing";
    EXPECT_DOUBLE_EQ(edit->Value(), 9999999999.999999999);
}

TEST_F(PerUnitAmount, TypedDigitsAreKeptExactly) {
    // Nineteen digits and the point make 20 characters, which just fits the maximum length.
    typeIn(QStringLiteral("1234567890.123456789"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567,890.123456789"));
    EXPECT_EQ(edit->ExactValue().toString(), QStringLiteral("1234567890.123456789"));
    leave();
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567,890.123456789"));
}

TEST_F(PerUnitAmount, TheLimitsAndTheLengthStillHold) {
    // The 1 after the tenth digit would make 12345678901, above the maximum, and the 2 after it
    // fails likewise. The field keeps the focus, so the decimals typed next continue behind 890,
    // and the tenth of them is refused.
    typeIn(QStringLiteral("123456789012"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567,890")) << "an 11th integer digit exceeds";
    QTest::keyClicks(edit, QStringLiteral(".1234567891"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,234,567,890.123456789")) << "9 decimals at most";
    edit->SetExactValue(decimal("20000000000.5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 9999999999.999999999) << "clamped to MaxValue";
}

// Once a double is set, ExactValue() must follow it; digits left from the earlier decimal would
// make the two values disagree.
TEST_F(PerUnitAmount, ADoubleReplacesTheExactDigits) {
    edit->SetExactValue(decimal("0.012500000"));
    EXPECT_EQ(edit->text(), QStringLiteral("0.0125"));
    edit->SetValue(2.5);
    EXPECT_EQ(edit->ExactValue().toString(), QStringLiteral("2.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("2.5000"));
}

TEST_F(CurrencyEditWindow, PastingAGroupedNumberIntoAGroupedField) {
    edit->SetFormatOnEditing(true);
    QTest::keyClick(other, Qt::Key_Backtab);
    QApplication::clipboard()->setText(QStringLiteral("1,234.5"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1,234.5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    // A paste arrives as one edit, so it counts once, where typing the same digits would count for
    // each change of value.
    EXPECT_EQ(changes, 1);
}

} // namespace
