// Binding dialog controls to record fields: the required-field check with its prompt, the
// caption label found by position, loading controls from a record and marking the ones that
// differ from another, each as tables over the control classes.

#include "FakeHost.h"
#include "Qzdateutils.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzCustomComboBox.h"
#include "controls/TqzfDateTimePicker.h"
#include "controls/TqzfMonthCalendar.h"
#include "controls/qzComboBoxValueEn.h"
#include "data/Decimal.h"
#include "data/Recordset.h"
#include "dialog/Base_DlgForm.h"
#include "ui/Properties.h"
#include "ui/TStrings.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TDateTimePicker.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TMemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using dialog::TBaseDialogForm;

// Controls are built at fixed pixel positions on a dialog, because captions are found by geometry,
// and then handed to the form's check, load or mark call together with a one-row record where one
// is needed. The Dialog fixture creates the form and a fake host for each test, and boxes() turns
// the recorded messages into one string, so text, caption, flags and number of messages are
// compared at once. Tables pass factory functions instead of controls, since a control can be
// built only once the form exists. Tests that depend on focus or visibility lay out the controls
// first, then call show(), then run the check.
template <typename C>
C* place(QWidget* parent, int left, int top, int width = 200, int height = 21) {
    auto* control = new C(parent);
    control->setGeometry(left, top, width, height);
    return control;
}

// Automatic sizing is turned off before the caption is set, so the text and the font cannot alter
// the rectangle that the position tests rely on. The width is 60 unless the caller resizes the
// label afterwards.
vcl::TLabel* label(QWidget* parent, const QString& caption, int left, int top, int height = 13) {
    auto* label = new vcl::TLabel(parent);
    label->SetAutoSize(false);
    label->SetCaption(caption);
    label->setGeometry(left, top, 60, height);
    return label;
}

// Marked nullable because many tests store a Null in the field, written as an empty QVariant.
ado::FieldInfo field(const char* name, ado::DataTypeEnum type) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable;
    return info;
}

/// One row of `values` under fields of the types given; the cursor on it.
ado::RecordsetPtr record(const QList<ado::FieldInfo>& fields, const QVariantList& values) {
    ado::RecordsetPtr recordset = ado::Recordset::Create(fields);
    // Values are matched to fields by position, so both lists must have the same order.
    recordset->AppendRow(values);
    recordset->MoveFirst();
    return recordset;
}

vcl::TDateTime date(int year, int month, int day) {
    return vcl::toDateTime(QDate(year, month, day));
}

/// A shown dialog and the fake host that records its message boxes.
class Dialog : public ::testing::Test {
protected:
    // Fixtures that override this must call it before placing controls, since the form is their
    // parent.
    void SetUp() override {
        form = vcl::CreateForm<TBaseDialogForm>();
        form->resize(632, 262);
    }
    // The form is the Qt parent of the controls, directly or through another widget, so deleting
    // it deletes them too. Tests therefore hold plain pointers and must not delete a control's
    // memory themselves.
    void TearDown() override { delete form; }
    // Focus can be checked only in an active window, so this waits for activation. ASSERT_TRUE
    // needs a function returning void, and on failure it leaves this helper, not the calling test.
    void show() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // One box reads text/caption/flags with the flags in decimal, as in "请输入『必填项』/提示/48". Several
    // are joined by semicolons in the order they were recorded, and an empty string means that
    // none was shown.
    std::string boxes() const {
        QStringList seen;
        for (const auto& box : host.boxes())
            seen.append(QStringLiteral("%1/%2/%3").arg(box.text, box.caption).arg(box.flags));
        return seen.join(u';').toStdString();
    }

    // A member, so it exists before SetUp creates the form and is destroyed only after TearDown
    // has deleted it. Messages therefore find the fake host during the whole life of the form.
    qztest::FakeHost host;
    TBaseDialogForm* form = nullptr;
};

// ---- emptiness by class -------------------------------------------------------------------

struct EmptyCase {
    const char* name;
    // Called inside the test with the form as parent. The control comes back at the origin, and
    // the test moves it to where its label can be found.
    std::function<QWidget*(QWidget*)> make;
    bool empty;
};

class RequiredByClass : public Dialog, public ::testing::WithParamInterface<EmptyCase> {};

// One label serves every class. Its caption has blanks around it and a leading full-width
// asterisk, while the expected prompt holds only 必填项, so the row also proves that both are
// stripped.
TEST_P(RequiredByClass, AnEmptyControlIsFocusedAndNamed) {
    QWidget* control = GetParam().make(form);
    label(form, QStringLiteral(" ＊必填项 "), 20, 54);
    // The factories place the control at left 0, where the label at 20 would not lie to its left.
    // At left 104 and top 50 the label, with top 54 and height 13, is on the control's line.
    control->move(104, 50);
    show();
    const bool filled = form->CheckRequired({control});
    EXPECT_EQ(filled, !GetParam().empty);
    if (GetParam().empty) {
        EXPECT_EQ(boxes(), "请输入『必填项』/提示/48");
        // A control made of several widgets may pass the focus to an inner one, such as its edit
        // field, so focus anywhere inside the control counts.
        EXPECT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    } else {
        EXPECT_EQ(boxes(), "");
    }
}

// The entry exists in both cases and only the selection differs, so a list that has entries but no
// chosen code must still count as empty.
QWidget* hostValueCombo(QWidget* parent, bool selected) {
    auto* box = place<qz::TqzComboBoxValue>(parent, 0, 0);
    box->AddItemValue(QStringLiteral("甲"), QStringLiteral("1"));
    if (selected)
        box->SetValue(QStringLiteral("1"));
    return box;
}

// Texts and codes are two parallel lists: the entry at index 0 shows "000001 甲基金" and stands for
// the code 000001. Both must be filled in the same order before an index is selected.
QWidget* searchCombo(QWidget* parent, bool selected) {
    auto* box = place<controls::TqzComboBoxValueEn>(parent, 0, 0);
    box->Items()->Add(QStringLiteral("000001 甲基金"));
    box->Values()->Add(QStringLiteral("000001"));
    if (selected)
        box->SetItemIndex(0);
    return box;
}

// The entry shows 1_账套 and has the value 1. Selection goes by the value, not by the text shown.
QWidget* customCombo(QWidget* parent, bool selected) {
    auto* box = place<qz::TqzCustomComboBox>(parent, 0, 0);
    box->AddEntry(QStringLiteral("1_账套"), QStringLiteral("1"));
    if (selected)
        box->SetValueText(QStringLiteral("1"));
    return box;
}

QWidget* currencyEdit(QWidget* parent, double value) {
    auto* edit = place<vcl::TCurrencyEdit>(parent, 0, 0);
    edit->SetValue(value);
    return edit;
}

QWidget* edit(QWidget* parent, const QString& text) {
    auto* edit = place<vcl::TEdit>(parent, 0, 0);
    edit->SetText(text);
    return edit;
}

QWidget* picker(QWidget* parent, bool showCheckbox, bool checked) {
    auto* picker = place<vcl::TDateTimePicker>(parent, 0, 0);
    picker->SetShowCheckbox(showCheckbox);
    picker->SetChecked(checked);
    return picker;
}

// No date is given here. A ticked check box alone is expected to make the control count as filled,
// and a cleared one to make it count as empty.
QWidget* hostPicker(QWidget* parent, bool checked) {
    auto* picker = place<qz::TqzfDateTimePicker>(parent, 0, 0);
    picker->SetShowCheckbox(true);
    picker->SetChecked(checked);
    return picker;
}

// What empty means depends on the class. An amount is empty at 0 but not at -3, and an edit
// holding a single blank is filled because the text is not trimmed. A date picker is empty only
// when its check box is shown and cleared: picker(p, false, false) is unticked too, yet passes, as
// it has no box to tick. Classes without a rule of their own, such as the plain check box, pass.
INSTANTIATE_TEST_SUITE_P(
    Table, RequiredByClass,
    ::testing::Values(
        EmptyCase{"HostValueComboWithoutCode", [](QWidget* p) { return hostValueCombo(p, false); },
                  true},
        EmptyCase{"HostValueComboWithCode", [](QWidget* p) { return hostValueCombo(p, true); },
                  false},
        EmptyCase{"SearchComboWithoutCode", [](QWidget* p) { return searchCombo(p, false); }, true},
        EmptyCase{"SearchComboWithCode", [](QWidget* p) { return searchCombo(p, true); }, false},
        EmptyCase{"CustomComboWithoutValue", [](QWidget* p) { return customCombo(p, false); },
                  true},
        EmptyCase{"CustomComboWithValue", [](QWidget* p) { return customCombo(p, true); }, false},
        EmptyCase{"CurrencyZero", [](QWidget* p) { return currencyEdit(p, 0.00); }, true},
        EmptyCase{"CurrencyNegative", [](QWidget* p) { return currencyEdit(p, -3); }, false},
        EmptyCase{"EditEmpty", [](QWidget* p) { return edit(p, QString()); }, true},
        EmptyCase{"EditWithOneBlank", [](QWidget* p) { return edit(p, QStringLiteral(" ")); },
                  false},
        EmptyCase{"MemoEmpty", [](QWidget* p) { return place<vcl::TMemo>(p, 0, 0); }, true},
        EmptyCase{"PickerCheckBoxCleared", [](QWidget* p) { return picker(p, true, false); }, true},
        EmptyCase{"PickerCheckBoxTicked", [](QWidget* p) { return picker(p, true, true); }, false},
        EmptyCase{"PickerWithoutCheckBox", [](QWidget* p) { return picker(p, false, false); },
                  false},
        EmptyCase{"HostPickerWithoutDate", [](QWidget* p) { return hostPicker(p, false); }, true},
        EmptyCase{"HostPickerWithDate", [](QWidget* p) { return hostPicker(p, true); }, false},
        EmptyCase{"HostCalendarIsNeverEmpty",
                  [](QWidget* p) { return place<qz::TqzfMonthCalendar>(p, 0, 0, 200, 160); },
                  false},
        EmptyCase{"OtherClassesAreNeverEmpty",
                  [](QWidget* p) { return place<vcl::TCheckBox>(p, 0, 0); }, false}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the record editor's check and the controls it passes -----------------------------------

TEST_F(Dialog, TheEditorsCheckStopsAtTheSharesAndNamesThemWithoutTheAsterisk) {
    // The first two controls are filled and both amounts are 0, so the check has to walk past two
    // controls and stop at the third. A check that went on would add a second message and move the
    // focus to the fourth.
    auto* accountSet = customCombo(form, true);
    accountSet->move(104, 48);
    auto* type = hostValueCombo(form, true);
    type->move(424, 48);
    label(form, QStringLiteral("＊业绩报酬份额"), 4, 163);
    auto* shares = currencyEdit(form, 0);
    shares->move(104, 160);
    // This label is on the same line as the shares control but starts at 324, right of that
    // control's left edge at 104, so it must not be taken as its caption.
    label(form, QStringLiteral("＊业绩报酬金额"), 324, 163);
    auto* amount = currencyEdit(form, 0);
    amount->move(424, 160);
    show();

    EXPECT_FALSE(form->CheckRequired({accountSet, type, shares, amount}));
    EXPECT_EQ(boxes(), "请输入『业绩报酬份额』/提示/48") << "one message, the amount not examined";
    EXPECT_EQ(QApplication::focusWidget(), shares);
}

// The edits are all empty, so the check would fail on any of them that it examined. Being unable
// to receive input is what lets them pass.
TEST_F(Dialog, ReadOnlyDisabledAndHiddenEmptyControlsPassSilently) {
    auto* readOnly = place<vcl::TEdit>(form, 10, 40);
    readOnly->SetReadOnly(true);
    auto* disabled = place<vcl::TEdit>(form, 10, 70);
    disabled->SetEnabled(false);
    auto* hidden = place<vcl::TEdit>(form, 10, 100);
    hidden->SetVisible(false);
    // The inner edit is not hidden itself; only its parent is. The check therefore has to consider
    // whether the control can really be seen, not just its own setting.
    auto* inHiddenBox = place<QWidget>(form, 10, 130);
    inHiddenBox->setVisible(false);
    auto* insideHidden = place<vcl::TEdit>(inHiddenBox, 0, 0);
    // The list holds plain objects, so an entry that is not a widget, or is null, has to be
    // skipped without a message.
    QObject notAControl;
    // Before the dialog is shown none of its children is visible. Showing it first leaves only the
    // deliberately hidden ones invisible, so the other edits have to pass for their own reasons.
    show();
    EXPECT_TRUE(
        form->CheckRequired({readOnly, disabled, hidden, insideHidden, &notAControl, nullptr}));
    EXPECT_EQ(boxes(), "");
}

struct PromptCase {
    const char* name;
    // Used only when no label is found. It is cleaned like a caption, so " ＊代码提示 " appears in the
    // prompt as 代码提示.
    const char* hint;
    bool withLabel;
    const char* prompt;
};

class PromptTable : public Dialog, public ::testing::WithParamInterface<PromptCase> {};

// The edit stays empty, so the check fails in every row and only the name in the prompt varies.
// With neither label nor hint the message still appears, with nothing between the brackets.
TEST_P(PromptTable, NamesTheControlByItsLabelElseItsHint) {
    auto* control = place<vcl::TEdit>(form, 104, 48);
    control->SetHint(QString::fromUtf8(GetParam().hint));
    if (GetParam().withLabel)
        label(form, QStringLiteral("基金代码"), 20, 52);
    show();
    EXPECT_FALSE(form->CheckRequired({control}));
    EXPECT_EQ(boxes(), std::string(GetParam().prompt) + "/提示/48");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PromptTable,
    ::testing::Values(PromptCase{"LabelWins", "代码提示", true, "请输入『基金代码』"},
                      PromptCase{"HintWithoutLabel", " ＊代码提示 ", false, "请输入『代码提示』"},
                      PromptCase{"NeitherHintNorLabel", "", false, "请输入『』"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- caption labels by position -----------------------------------------------------------

struct LabelCase {
    const char* name;
    // Given as left, top, width and height.
    QRect labelA;
    QRect labelB; // empty: none
    int expected; // 0: none, 1: A, 2: B
};

class CaptionLabelTable : public ::testing::TestWithParam<LabelCase> {};

// Positions are relative to the same parent. The control starts at left 100 and top 50 and is 21
// high, so a label qualifies when it starts left of 100 and its vertical span meets the control's.
// A label at top 37 with height 13 reaches 50 and counts; at top 36 it reaches 49 and does not. A
// label at top 71 starts just below the control and is rejected too.
TEST_P(CaptionLabelTable, ChoosesTheNearestLabelOnTheControlsLine) {
    QWidget parent;
    auto* control = place<vcl::TEdit>(&parent, 100, 50, 200, 21); // rows 50 to 70
    auto make = [&](const QRect& rect) -> vcl::TLabel* {
        // An empty rectangle means that the row has no such label; the null result is never the
        // expected one unless expected is 0.
        if (rect.isEmpty())
            return nullptr;
        auto* made = label(&parent, QStringLiteral("标签"), rect.left(), rect.top(), rect.height());
        // label() gives every label a width of 60, so the width from the table has to be set
        // afterwards.
        made->resize(rect.width(), rect.height());
        return made;
    };
    // A is created before B, which decides the row where both have the same left edge: the label
    // met first is kept.
    vcl::TLabel* a = make(GetParam().labelA);
    vcl::TLabel* b = make(GetParam().labelB);
    vcl::TLabel* expected = GetParam().expected == 1 ? a : (GetParam().expected == 2 ? b : nullptr);
    EXPECT_EQ(dialog::FindCaptionLabel(control), expected);
}

// Of two labels on the line the one further right wins, since it is nearer to the control: left 40
// beats left 4. A label at left 100 shares the control's left edge and is not to its left, so it
// gives no result.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionLabelTable,
    ::testing::Values(LabelCase{"OnTheLine", {20, 54, 60, 13}, {}, 1},
                      LabelCase{"NearerOfTwoOnTheLine", {4, 54, 30, 13}, {40, 54, 50, 13}, 2},
                      LabelCase{"EqualLeftKeepsTheFirst", {40, 54, 30, 13}, {40, 56, 30, 13}, 1},
                      LabelCase{"BottomTouchingTheTopCounts", {20, 37, 60, 13}, {}, 1},
                      LabelCase{"TopAtTheBottomDoesNot", {20, 71, 60, 13}, {}, 0},
                      LabelCase{"EndingAbove", {20, 36, 60, 13}, {}, 0},
                      LabelCase{"ToTheRightDoesNot", {310, 54, 60, 13}, {}, 0},
                      LabelCase{"SameLeftDoesNot", {100, 54, 60, 13}, {}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- loading ------------------------------------------------------------------------------

TEST(VariantToFloat, TakesNumbersOnly) {
    EXPECT_EQ(dialog::VariantToFloat(QVariant()), 0);
    EXPECT_EQ(dialog::VariantToFloat(QVariant(qlonglong(12))), 12);
    EXPECT_EQ(dialog::VariantToFloat(QVariant(-3)), -3);
    EXPECT_EQ(dialog::VariantToFloat(QVariant(2.5)), 2.5);
    EXPECT_EQ(dialog::VariantToFloat(
                  QVariant::fromValue(*ado::Decimal::fromString(QStringLiteral("-1234.50")))),
              -1234.5);
    EXPECT_EQ(dialog::VariantToFloat(QVariant(QStringLiteral("12.5"))), 0);
    EXPECT_EQ(dialog::VariantToFloat(QVariant(QDate(2024, 3, 1))), 0);
    EXPECT_EQ(dialog::VariantToFloat(QVariant(true)), 0);
}

/// The editor's kinds of field: account set, fund code, a name, the shares, a date.
class Loading : public Dialog {
protected:
    // The base SetUp has to run first because the controls need the form as their parent. The
    // fixture then builds two lists that belong together by position: the control at index 2 is
    // loaded from the field name at index 2.
    void SetUp() override {
        Dialog::SetUp();
        accountSet = place<qz::TqzCustomComboBox>(form, 104, 48);
        accountSet->AddEntry(QStringLiteral("1_甲"), QStringLiteral("1"));
        accountSet->AddEntry(QStringLiteral("3_丙"), QStringLiteral("3"));
        fund = place<qz::TqzComboBoxValue>(form, 424, 48);
        fund->AddItemValue(QStringLiteral("甲基金"), QStringLiteral("000001"));
        fund->AddItemValue(QStringLiteral("乙基金"), QStringLiteral("000002"));
        name = place<vcl::TEdit>(form, 104, 80);
        shares = place<vcl::TCurrencyEdit>(form, 424, 80);
        registered = place<qz::TqzfDateTimePicker>(form, 104, 128);
        registered->SetShowCheckbox(true);
        controls = {accountSet, fund, name, shares, registered};
        fields = {QStringLiteral("l_ztbh"), QStringLiteral("vc_fundcode"),
                  QStringLiteral("vc_name"), QStringLiteral("en_qyfe"), QStringLiteral("d_djrq")};
    }
    // The values follow the order of the field list: l_ztbh, vc_fundcode, vc_name, en_qyfe,
    // d_djrq. Only the type of the shares field can be changed, so a test can compare how double,
    // exact and text values reach the same control.
    ado::RecordsetPtr row(const QVariantList& values,
                          ado::DataTypeEnum sharesType = ado::adDouble) const {
        return record({field("l_ztbh", ado::adInteger), field("vc_fundcode", ado::adVarWChar),
                       field("vc_name", ado::adVarWChar), field("en_qyfe", sharesType),
                       field("d_djrq", ado::adDBDate)},
                      values);
    }
    std::string shown() const {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(accountSet->ValueText(), fund->GetValue(), name->Text())
            .arg(shares->Value())
            .arg(registered->GetDateValue().isNull()
                     ? QStringLiteral("Null")
                     : qz::qzDateToStr(registered->GetDateValue().toDouble()))
            .toStdString();
    }

    qz::TqzCustomComboBox* accountSet = nullptr;
    qz::TqzComboBoxValue* fund = nullptr;
    vcl::TEdit* name = nullptr;
    vcl::TCurrencyEdit* shares = nullptr;
    qz::TqzfDateTimePicker* registered = nullptr;
    QList<QObject*> controls;
    QStringList fields;
};

TEST_F(Loading, EachClassTakesItsFieldsValue) {
    form->LoadControls(*row({3, QStringLiteral("000002"), QStringLiteral("成长"), 1234.5,
                             QStringLiteral("2024-03-01")}),
                       controls, fields);
    EXPECT_EQ(shown(), "3|000002|成长|1234.5|2024-03-01");
    EXPECT_EQ(boxes(), "");

    // Loaded over the values from the first call, so the empty results show that a Null clears
    // what a control held and is not skipped.
    form->LoadControls(*row({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}), controls,
                       fields);
    EXPECT_EQ(shown(), "|||0|Null") << "Null empties every control";
}

TEST_F(Loading, AnExactDecimalFieldGivesItsNumber) {
    form->LoadControls(
        *row({3, QString(), QString(), QStringLiteral("1234567.89"), QVariant()}, ado::adNumeric),
        controls, fields);
    EXPECT_EQ(shares->Value(), 1234567.89);

    // This number has 19 significant digits, more than a double can hold; as a double it would
    // become 10000000000. Comparing ExactValue() therefore proves that the value did not pass
    // through a double on its way into the control.
    form->LoadControls(
        *row({3, QString(), QString(), QStringLiteral("9999999999.999999999"), QVariant()},
             ado::adNumeric),
        controls, fields);
    EXPECT_EQ(shares->ExactValue().toString(), QStringLiteral("9999999999.999999999"))
        << "every digit kept";
}

TEST_F(Loading, ACurrencyFieldArrivingAsTextShowsZero) {
    // A value other than 0 is set first, so the result shows that the load wrote 0 and did not
    // leave the control alone. Text counts as no number here, as in VariantToFloat.
    shares->SetValue(7);
    form->LoadControls(
        *row({1, QString(), QString(), QStringLiteral("12.5"), QVariant()}, ado::adVarWChar),
        controls, fields);
    EXPECT_EQ(shares->Value(), 0);
}

struct LengthCase {
    const char* name;
    int controls;
    int fields;
    // Only the beginning of shown(). It stops before the date, which neither row loads.
    const char* shown;
};

class UnequalLists : public Loading, public ::testing::WithParamInterface<LengthCase> {};

// Both lists are cut from the front, so the remaining pairs still match. With five controls and
// two fields, the account set and fund are loaded, the name stays empty and the shares stay 0. The
// surplus on either side must not cause a message.
TEST_P(UnequalLists, OnlyThePairsTheShorterListHoldsAreLoaded) {
    const QList<QObject*> someControls = controls.mid(0, GetParam().controls);
    const QStringList someFields = fields.mid(0, GetParam().fields);
    form->LoadControls(*row({3, QStringLiteral("000002"), QStringLiteral("成长"), 1234.5,
                             QStringLiteral("2024-03-01")}),
                       someControls, someFields);
    EXPECT_EQ(shown().substr(0, std::string(GetParam().shown).size()), GetParam().shown);
    EXPECT_EQ(boxes(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, UnequalLists,
                         ::testing::Values(LengthCase{"FewerFields", 5, 2, "3|000002||0|"},
                                           LengthCase{"FewerControls", 3, 5, "3|000002|成长|0|"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Loading, EightControlsAndFiveFieldsLoadTheFirstFive) {
    QList<QObject*> eight = controls;
    QList<vcl::TEdit*> extra;
    // These edits take the indexes 5 to 7, beyond the last field name. Their text is set
    // beforehand so that even a load that merely cleared them would be noticed.
    for (int i = 0; i < 3; ++i) {
        extra.append(place<vcl::TEdit>(form, 104, 180 + 25 * i));
        extra.last()->SetText(QStringLiteral("原样"));
        eight.append(extra.last());
    }
    form->LoadControls(*row({3, QStringLiteral("000002"), QStringLiteral("成长"), 1234.5,
                             QStringLiteral("2024-03-01")}),
                       eight, fields);
    EXPECT_EQ(shown(), "3|000002|成长|1234.5|2024-03-01");
    for (vcl::TEdit* edit : extra)
        EXPECT_EQ(edit->Text(), QStringLiteral("原样"));
}

TEST_F(Loading, AMissingFieldIsReportedAndTheRestLoaded) {
    // Replacing the middle name leaves pairs before and after it. The load must report this one
    // field, leave its control as it was and continue with the shares and the date.
    fields[2] = QStringLiteral("vc_nope");
    name->SetText(QStringLiteral("原样"));
    form->LoadControls(*row({3, QStringLiteral("000002"), QStringLiteral("成长"), 1234.5,
                             QStringLiteral("2024-03-01")}),
                       controls, fields);
    EXPECT_EQ(boxes(), "未找到字段『vc_nope』/错误/16");
    EXPECT_EQ(shown(), "3|000002|原样|1234.5|2024-03-01");
}

TEST_F(Dialog, NullIntoAPickerWithACheckBoxBlanksItUntilTheBoxIsTicked) {
    auto* picker = place<vcl::TDateTimePicker>(form, 104, 80);
    picker->SetShowCheckbox(true);
    picker->SetDateTime(date(2024, 3, 1));
    const QStringList fields = {QStringLiteral("d_cqrq")};
    form->LoadControls(*record({field("d_cqrq", ado::adDBDate)}, {QVariant()}), {picker}, fields);
    EXPECT_FALSE(picker->Checked());
    // A lone quote is the format that makes the picker show nothing. Only the display is blanked:
    // the date stays in the control, so ticking the box can bring it back by emptying the format.
    EXPECT_EQ(picker->Format(), QStringLiteral("'"));
    EXPECT_EQ(picker->DateTime(), date(2024, 3, 1)) << "the date is kept";

    show();
    // Found by its object name inside the picker, so renaming that child breaks the test. The
    // click goes to the real box in order to run the same handling as a user's click.
    auto* checkBox = picker->findChild<QCheckBox*>(QStringLiteral("checkBox"));
    ASSERT_NE(checkBox, nullptr);
    QTest::mouseClick(checkBox, Qt::LeftButton);
    EXPECT_TRUE(picker->Checked());
    EXPECT_EQ(picker->Format(), QString()) << "ticking shows the previous date again";
    QTest::mouseClick(checkBox, Qt::LeftButton);
    EXPECT_EQ(picker->Format(), QStringLiteral("'"));

    // The box is unticked and the display blank at this point, so a real date has to tick the box
    // and clear the format as well as set the value.
    form->LoadControls(*record({field("d_cqrq", ado::adDBDate)}, {QDate(2024, 5, 6)}), {picker},
                       fields);
    EXPECT_TRUE(picker->Checked());
    EXPECT_EQ(picker->Format(), QString());
    EXPECT_EQ(picker->DateTime(), date(2024, 5, 6));
}

TEST_F(Dialog, APickersOwnChangeHandlerStays) {
    auto* picker = place<vcl::TDateTimePicker>(form, 104, 80);
    int own = 0;
    picker->OnChange = vcl::TNotifyEvent(nullptr, [&own](QObject*) { ++own; });
    // Copied before the load and compared after it. Loading a Null may blank the picker, but it
    // must not put a handler of its own in place of the one the dialog has set.
    const vcl::TNotifyEvent handler = picker->OnChange;
    form->LoadControls(*record({field("d_cqrq", ado::adDBDate)}, {QVariant()}), {picker},
                       {QStringLiteral("d_cqrq")});
    EXPECT_TRUE(picker->OnChange == handler);
}

// ---- marking differences ------------------------------------------------------------------

struct MarkCase {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    ado::DataTypeEnum type;
    // What the record holds under the single field "f", whose type is given above. It is compared
    // with the value that the factory put into the control.
    QVariant value;
    bool changed;
};

class MarkByClass : public Dialog, public ::testing::WithParamInterface<MarkCase> {};

// The control sits at top 160 and its label at top 163 to the left, so the caption search links
// the two. Both have to turn red together or both stay as they were.
TEST_P(MarkByClass, TurnsAControlThatDiffersAndItsLabelRed) {
    QWidget* control = GetParam().make(form);
    control->move(104, 160);
    vcl::TLabel* caption = label(form, QStringLiteral("＊业绩报酬金额"), 4, 163);
    // Remembered because the normal colour is not fixed here; an unmarked label must still have
    // exactly this one.
    const vcl::TColor before = caption->Font()->Color();
    form->MarkChangedControls(*record({field("f", GetParam().type)}, {GetParam().value}), {control},
                              {QStringLiteral("f")});
    // The control is known only as a QWidget, so its font is fetched through the property name.
    // The cast gives null if the property is missing or of another type, which the next check
    // catches before the font is used.
    auto* font =
        qobject_cast<vcl::TControlFont*>(vcl::GetObjectProp(control, QStringLiteral("Font")));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Color() == vcl::clRed, GetParam().changed);
    EXPECT_EQ(caption->Font()->Color(), GetParam().changed ? vcl::clRed : before);
    EXPECT_EQ(boxes(), "");
}

QWidget* pickerAt(QWidget* parent, vcl::TDateTime value, bool showCheckbox, bool checked) {
    auto* made = static_cast<vcl::TDateTimePicker*>(picker(parent, showCheckbox, checked));
    made->SetDateTime(value);
    return made;
}

// Starts from a ticked picker and then sets the value, so an empty QVariant tests a picker whose
// date was set to Null explicitly, not one that was never touched.
QWidget* hostPickerWith(QWidget* parent, const QVariant& value) {
    auto* made = static_cast<qz::TqzfDateTimePicker*>(hostPicker(parent, true));
    made->SetDateValue(value);
    return made;
}

// Amounts are compared as numbers: 1234.5 equals the exact "1234.50", 100.01 differs from 100.00,
// and a Null counts as 0. Text is compared with case. Dates include the time, so adding 0.5, which
// is noon, makes the same day differ. A Null equals a picker whose box is cleared but not a ticked
// one, and the host picker treats a stored 0 as no date. The check box has no comparison of its
// own and stays unmarked even against "x".
INSTANTIATE_TEST_SUITE_P(
    Table, MarkByClass,
    ::testing::Values(
        MarkCase{"AmountDiffersByACent", [](QWidget* p) { return currencyEdit(p, 100.01); },
                 ado::adDouble, 100.00, true},
        MarkCase{"SameAmount", [](QWidget* p) { return currencyEdit(p, 100); }, ado::adDouble,
                 100.00, false},
        MarkCase{"ExactAmountDiffersByACent", [](QWidget* p) { return currencyEdit(p, 100.01); },
                 ado::adNumeric, QStringLiteral("100.00"), true},
        MarkCase{"SameExactAmount", [](QWidget* p) { return currencyEdit(p, 1234.5); },
                 ado::adNumeric, QStringLiteral("1234.50"), false},
        MarkCase{"AmountAgainstNull", [](QWidget* p) { return currencyEdit(p, 0); }, ado::adDouble,
                 QVariant(), false},
        MarkCase{"SameText", [](QWidget* p) { return edit(p, QStringLiteral("成长")); },
                 ado::adVarWChar, QStringLiteral("成长"), false},
        MarkCase{"TextDiffersInCase", [](QWidget* p) { return edit(p, QStringLiteral("abc")); },
                 ado::adVarWChar, QStringLiteral("ABC"), true},
        MarkCase{"SameCode", [](QWidget* p) { return hostValueCombo(p, true); }, ado::adVarWChar,
                 QStringLiteral("1"), false},
        MarkCase{"OtherCode", [](QWidget* p) { return customCombo(p, true); }, ado::adInteger, 2,
                 true},
        MarkCase{"SameDate", [](QWidget* p) { return pickerAt(p, date(2024, 3, 1), false, true); },
                 ado::adDBDate, QDate(2024, 3, 1), false},
        MarkCase{"DateWithAnotherTime",
                 [](QWidget* p) { return pickerAt(p, date(2024, 3, 1) + 0.5, false, true); },
                 ado::adDBDate, QDate(2024, 3, 1), true},
        MarkCase{"NullAgainstAClearedCheckBox",
                 [](QWidget* p) { return pickerAt(p, date(2024, 3, 1), true, false); },
                 ado::adDBDate, QVariant(), false},
        MarkCase{"NullAgainstATickedCheckBox",
                 [](QWidget* p) { return pickerAt(p, date(2024, 3, 1), true, true); },
                 ado::adDBDate, QVariant(), true},
        MarkCase{"DateZeroAgainstANullHostPicker",
                 [](QWidget* p) { return hostPickerWith(p, QVariant()); }, ado::adDouble, 0.0,
                 false},
        MarkCase{"SameHostDate", [](QWidget* p) { return hostPickerWith(p, QDate(2024, 3, 1)); },
                 ado::adDBDate, QDate(2024, 3, 1), false},
        MarkCase{"OtherHostDate", [](QWidget* p) { return hostPickerWith(p, QDate(2024, 3, 2)); },
                 ado::adDBDate, QDate(2024, 3, 1), true},
        MarkCase{"HostDateAgainstNull",
                 [](QWidget* p) { return hostPickerWith(p, QDate(2024, 3, 2)); }, ado::adDBDate,
                 QVariant(), true},
        MarkCase{"OtherClassesAreEqual", [](QWidget* p) { return place<vcl::TCheckBox>(p, 0, 0); },
                 ado::adVarWChar, QStringLiteral("x"), false}),
    [](const auto& row) { return std::string(row.param.name); });

// Marking only ever adds red. The first record differs by 0.01 and colours the control; the second
// equals it and must leave the colour alone, so a caller can compare against several records in
// turn and keep every difference found.
TEST_F(Dialog, RedStaysWhenALaterComparisonFindsTheControlEqual) {
    auto* amount = static_cast<vcl::TCurrencyEdit*>(currencyEdit(form, 100.01));
    const QStringList fields = {QStringLiteral("en_qyje")};
    form->MarkChangedControls(*record({field("en_qyje", ado::adDouble)}, {100.0}), {amount},
                              fields);
    form->MarkChangedControls(*record({field("en_qyje", ado::adDouble)}, {100.01}), {amount},
                              fields);
    EXPECT_EQ(amount->Font()->Color(), vcl::clRed);
    // The record has no field of the requested name. The expected string holds a single message,
    // which also shows that the two earlier calls reported nothing.
    form->MarkChangedControls(*record({field("other", ado::adDouble)}, {1.0}), {amount}, fields);
    EXPECT_EQ(boxes(), "未找到字段『en_qyje』/错误/16");
}

} // namespace
