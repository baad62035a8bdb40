// The module's value combo boxes, driven with real key and mouse events: codes beside the
// captions, reading and writing by code with its change events, the read-only state that still
// copies, the self-widening list; and the searching box in local and database mode: typing,
// Backspace, quotes, paste and cut, Enter on a highlighted entry, fetching a code's row.

#include "controls/qzComboBoxValueEn.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "ui/TApplication.h"
#include "ui/TStrings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using controls::TqzComboBoxValueEn;
using controls::TqzComboBoxValueW;

/// Types one character into `target` as a keyboard (or an input method) does.
void typeInto(QWidget* target, const QString& character) {
    // The key code stays unknown on purpose: the box must work from the event's text, which may be
    // a Chinese character or a surrogate pair that no key code describes.
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, character, Qt::NoModifier);
}

/// A shown, active window for a box, so that keys and the focus behave as on a desktop.
class BoxWindow : public ::testing::Test {
protected:
    // Activation is up to the window system and may take a moment, so the focus is set after the
    // wait. Key handling and popups depend on both.
    void showWindow(QWidget* focus) {
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
    }
    // The handler keeps a reference to the counter, so the variable must live for as long as the
    // box can raise the event. A test can set it back to 0 between steps.
    vcl::TNotifyEvent counter(int& count) {
        return vcl::TNotifyEvent(nullptr, [&count](QObject*) { ++count; });
    }

    QWidget window;
};

// ---- TqzComboBoxValueW: codes -------------------------------------------------------------

/// Captions 甲, 乙, 丙 with the codes 1, (empty), 3.
class ValueBox : public BoxWindow {
protected:
    // Attaches OnChange last, so that filling the captions and codes is not counted in changes.
    void SetUp() override {
        box = new TqzComboBoxValueW(&window);
        box->setGeometry(10, 10, 100, 24);
        box->Items()->Assign({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        box->Values()->Assign({QStringLiteral("1"), QString(), QStringLiteral("3")});
        box->OnChange = counter(changes);
    }
    TqzComboBoxValueW* box = nullptr;
    int changes = 0;
};

TEST_F(ValueBox, ACaptionWithoutCodeStandsForItselfButReadsAsNoValue) {
    EXPECT_EQ(box->DropDownCount(), 16);
    EXPECT_EQ(box->GetValueOfIndex(0), QStringLiteral("1"));
    EXPECT_EQ(box->GetValueOfIndex(1), QStringLiteral("乙"));
    // Index 7 lies beyond the three entries and gives empty text rather than an error.
    EXPECT_EQ(box->GetValueOfIndex(7), QString());
    box->SetValue(QStringLiteral("乙"));
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->GetValue(), QString());
    EXPECT_EQ(box->property("Value").toString(), QString());
}

// An index of -1 means that nothing is selected. The field changes counts the OnChange events
// raised by the single SetValue call, not those of the preparation.
struct SetValueCase {
    const char* name;
    QStringList codes;
    int selectedBefore;
    const char* value;
    int selectedAfter;
    int changes;
};

class SetValueTable : public ValueBox, public ::testing::WithParamInterface<SetValueCase> {};

// The codes must be in place before the selection is made, and the counter is cleared after both,
// since either step may raise OnChange itself.
TEST_P(SetValueTable, SelectsByCodeAndRaisesOnChangeOnlyForARealChange) {
    const SetValueCase& row = GetParam();
    box->Values()->Assign(row.codes);
    box->SetItemIndex(row.selectedBefore);
    changes = 0;
    box->SetValue(QString::fromUtf8(row.value));
    EXPECT_EQ(box->ItemIndex(), row.selectedAfter);
    EXPECT_EQ(changes, row.changes);
}

// With the codes a, b, a, setting "a" while entry 2 is selected keeps it, because its code already
// matches. From entry 1 the first match wins, so the selection moves to 0 with one event. An empty
// code clears the selection even though entry 1 has an empty code. Moving from -1 to -1 raises
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SetValueTable,
    ::testing::Values(
        SetValueCase{"NewCodeSelectsAndNotifies", {"1", "", "3"}, -1, "3", 2, 1},
        SetValueCase{"SameCodeAgainNotifiesNothing", {"1", "", "3"}, 2, "3", 2, 0},
        SetValueCase{"UnknownCodeClearsTheSelection", {"1", "", "3"}, 0, "9", -1, 1},
        SetValueCase{"UnknownCodeWithNothingSelected", {"1", "", "3"}, -1, "9", -1, 0},
        SetValueCase{"SharedCodeKeepsTheSelectedEntry", {"a", "b", "a"}, 2, "a", 2, 0},
        SetValueCase{"SharedCodeElseTheFirst", {"a", "b", "a"}, 1, "a", 0, 1},
        SetValueCase{"EmptyCodeSelectsNothing", {"1", "", "3"}, 1, "", -1, 1}),
    [](const auto& row) { return std::string(row.param.name); });

// Typing does not select an entry, so ItemIndex stays -1. GetValue compares the text with the
// captions instead, finds 丙 and returns its code 3.
TEST_F(ValueBox, TypedTextEqualToACaptionGivesItsCode) {
    showWindow(box);
    typeInto(box, QStringLiteral("丙"));
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->GetValue(), QStringLiteral("3"));
    box->SetItemIndex(0);
    box->SetText(QString());
    EXPECT_EQ(box->GetValue(), QString()) << "empty text has no code whatever is selected";
}

// The typed 丙 stands for code 3 with nothing selected. Changing entry 0's code makes the box apply
// 3 again, which now selects entry 2 and raises one event. The second edit applies 3 once more to
// the entry already selected and raises none.
TEST_F(ValueBox, ChangingTheCodesAppliesTheShownCodeAgain) {
    showWindow(box);
    typeInto(box, QStringLiteral("丙"));
    changes = 0;
    box->Values()->SetStrings(0, QStringLiteral("x"));
    EXPECT_EQ(box->ItemIndex(), 2) << "the typed caption's code is selected";
    EXPECT_EQ(changes, 1);
    box->Values()->SetStrings(1, QStringLiteral("y"));
    EXPECT_EQ(changes, 1);
}

/// Clicks entry `row` in the opened list of `box`.
void chooseInList(vcl::TCustomComboBox* box, int row) {
    // The list must be open, because the row's place is known only after layout. That place is in
    // viewport coordinates, so the click goes to the viewport and not to the view.
    QAbstractItemView* list = box->view();
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

// The click selects entry 2 and also applies its code 3. Since the code already belongs to the
// selected entry, the second step must not raise OnChange again.
TEST_F(ValueBox, ChoosingAnEntryRaisesOnClickAndOnChangeOnceEach) {
    int clicks = 0;
    box->OnClick = counter(clicks);
    showWindow(box);
    box->showPopup();
    ASSERT_TRUE(box->view()->isVisible());
    chooseInList(box, 2);
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->GetValue(), QStringLiteral("3"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 1) << "applying the chosen code again changes nothing more";
}

TEST_F(ValueBox, ReadOnlyDropsTypingAndListKeysButCopiesAndLetsAltF4Through) {
    box->SetItemIndex(0);
    box->SetReadOnly(true);
    showWindow(box);
    typeInto(box, QStringLiteral("乙"));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->Text(), QStringLiteral("甲"));
    EXPECT_EQ(box->ItemIndex(), 0);

    // Emptied first, so that 甲 can only come from the copy that follows.
    QApplication::clipboard()->clear();
    box->lineEdit()->selectAll();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("甲"));

    // Five pixels from the right edge is where the drop-down button sits. In the read-only state
    // the click must not open the list.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
    EXPECT_FALSE(box->view()->isVisible());

    // Built by hand so that its accepted flag can be read after delivery. A key event starts out
    // accepted, so false shows that the box has explicitly let it pass.
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(box, &altF4);
    EXPECT_FALSE(altF4.isAccepted()) << "the form still gets Alt+F4";
    EXPECT_EQ(changes, 0);
}

struct AutoWidthCase {
    const char* name;
    const char* caption;
    bool autoWidth;
};

class AutoWidthTable : public ValueBox, public ::testing::WithParamInterface<AutoWidthCase> {};

// The box is 100 pixels wide and acts as the lower limit. A caption of 150 pixels would give a
// list of 160, while one of 20 pixels gives 30 and is raised to 100. With the automatic width off,
// DropDownWidth stays 0.
TEST_P(AutoWidthTable, TheOpenedListIsAsWideAsItsLongestCaptionAndTenPixels) {
    const QString caption = QString::fromUtf8(GetParam().caption);
    box->Items()->Add(caption);
    box->SetDropDownAutoWidth(GetParam().autoWidth);
    showWindow(box);
    // Opens the list through the button as a user does, after the caption and the setting are in
    // place.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
    ASSERT_TRUE(box->view()->isVisible());
    const int captionWidth = QFontMetrics(box->font()).horizontalAdvance(caption);
    const int expected = GetParam().autoWidth ? std::max(100, captionWidth + 10) : 0;
    EXPECT_EQ(box->DropDownWidth(), expected);
    // Allows two pixels less than the width asked for. With the setting off this still requires
    // 98, close to the box's own width.
    EXPECT_GE(box->view()->width(), std::max(expected, 100) - 2);
    box->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoWidthTable,
    ::testing::Values(AutoWidthCase{"WiderCaption", "一个很长很长很长很长很长的基金名称", true},
                      AutoWidthCase{"NarrowCaptionKeepsTheBoxWidth", "甲", true},
                      AutoWidthCase{"OffLeavesTheWidthAlone", "一个很长很长很长很长很长的基金名称",
                                    false}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- TqzComboBoxValueEn ---------------------------------------------------------------------

ado::FieldInfo textField(const char* name) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = ado::adVarWChar;
    info.attributes = ado::adFldIsNullable;
    return info;
}

/// Funds: vc_fundcode and vc_fundname.
ado::RecordsetPtr funds(const QList<QPair<QString, QString>>& rows) {
    // The columns are created in the order code, name, and AppendRow fills them by position, so
    // the two must stay in step.
    ado::RecordsetPtr recordset =
        ado::Recordset::Create({textField("vc_fundcode"), textField("vc_fundname")});
    for (const auto& [code, name] : rows)
        recordset->AppendRow({code, name});
    return recordset;
}

// The names overlap on purpose. 成 occurs in four of them, 甲 in three and 成长 in two, so every
// further character visibly shortens the list. One name holds a quote for the filter tests.
// Expected counts and first entries below depend on these rows and their order.
const QList<QPair<QString, QString>> kFunds = {
    {QStringLiteral("000001"), QStringLiteral("甲基金")},
    {QStringLiteral("000002"), QStringLiteral("成长基金")},
    {QStringLiteral("000003"), QStringLiteral("成甲基金")},
    {QStringLiteral("000004"), QStringLiteral("成长甲基金")},
    {QStringLiteral("000005"), QStringLiteral("O'Brien Fund")},
    {QStringLiteral("000006"), QStringLiteral("成金")},
};

/// The local filter for `text`, as the box builds it over the two caption fields.
QString filterFor(const QString& text) {
    if (text.isEmpty())
        return QString();
    // A quote inside a filter literal is written twice, so O'Brien becomes like '%O''Brien%'.
    // Empty text means no filter at all, not a pattern that matches everything.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    // The marker is the %1 in the middle; the percent signs around it stay as wildcards. A single
    // arg call fills both places.
    return QStringLiteral("(vc_fundcode like '%%1%') or (vc_fundname like '%%1%')").arg(quoted);
}

class SearchBox : public BoxWindow {
protected:
    // KeyField supplies the code of an entry. The DisplayFields, joined by a blank in this order,
    // make its caption, as in 000001 甲基金.
    void SetUp() override {
        box = new TqzComboBoxValueEn(&window);
        box->setGeometry(10, 10, 200, 24);
        box->KeyField = QStringLiteral("vc_fundcode");
        box->DisplayFields = {QStringLiteral("vc_fundcode"), QStringLiteral("vc_fundname")};
        box->OnChange = counter(changes);
    }
    // Leaves database mode first, then hands over the rows and marks them as ready before the
    // entries are built. Without DataReady a box in local mode does not act on SetValue.
    void loadLocally(const ado::RecordsetPtr& rows) {
        box->SetConnecttDBQuery(false);
        box->DataSet()->SetRecordset(rows);
        box->DataReady = 1;
        box->LoadItems();
    }
    /// The box's state as one text: "text|caret|entry 0|count|selected".
    std::string state() const {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(box->Text())
            .arg(box->lineEdit()->cursorPosition())
            .arg(box->Items()->Strings(0))
            .arg(box->Items()->Count())
            .arg(box->ItemIndex())
            .toStdString();
    }

    TqzComboBoxValueEn* box = nullptr;
    int changes = 0;
};

TEST_F(SearchBox, ANewBoxIsInDatabaseModeWithAHundredEntriesAtMost) {
    EXPECT_TRUE(box->ConnecttDBQuery());
    EXPECT_EQ(box->ViewRecordCount(), 100);
    EXPECT_EQ(box->Text(), QString());
    EXPECT_EQ(box->DropDownCount(), 16);
}

// The field searched is both the text left in the edit field and the text the filter is built
// from. Positions count UTF-16 units, so a character outside the basic plane takes two.
struct TypingCase {
    const char* name;
    const char* text;
    int selectionStart; // -1: none, the caret at `caret`
    int selectionLength;
    int caret;
    const char* key; // a character, or "\b" for Backspace
    const char* searched;
    int caretAfter;
};

class TypingTable : public SearchBox, public ::testing::WithParamInterface<TypingCase> {};

// Sets up text and caret, sends one key, and then checks that filter, text, caret, list and
// highlight agree. The filter is expected even where the key leaves the text unchanged, as with a
// refused quote.
TEST_P(TypingTable, SearchesForTheTextAsTypedAndKeepsTheCaret) {
    const TypingCase& row = GetParam();
    loadLocally(funds(kFunds));
    showWindow(box);
    box->SetText(QString::fromUtf8(row.text));
    // Either a selection or a caret is set, never both, because moving the caret would drop the
    // selection.
    if (row.selectionStart >= 0)
        box->lineEdit()->setSelection(row.selectionStart, row.selectionLength);
    else
        box->lineEdit()->setCursorPosition(row.caret);

    const QString key = QString::fromUtf8(row.key);
    if (key == QStringLiteral("\b"))
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        typeInto(box, key);

    const QString searched = QString::fromUtf8(row.searched);
    EXPECT_EQ(box->DataSet()->Filter(), filterFor(searched));
    EXPECT_EQ(box->Text(), searched);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), row.caretAfter);
    const bool listed = box->Items()->Count() > 0;
    EXPECT_EQ(box->view()->isVisible(), listed) << "an empty list does not open";
    // The first entry is highlighted when something is listed and the text is not empty; otherwise
    // nothing is selected.
    EXPECT_EQ(box->ItemIndex(), listed && !searched.isEmpty() ? 0 : -1);
    box->hidePopup();
}

// OverASelection marks 长 and replaces it by 甲, which gives 成甲 with the caret at 2.
// BackspaceDeletesTheSelection removes two characters from position 1 of 成长基金 and leaves 成金. The
// surrogate pair adds two units, so the caret goes from 1 to 3, and one Backspace brings it back
// to 1 without leaving half a character.
INSTANTIATE_TEST_SUITE_P(
    Table, TypingTable,
    ::testing::Values(
        TypingCase{"AfterTheTextAtTheEnd", "成长", -1, 0, 2, "甲", "成长甲", 3},
        TypingCase{"OverASelection", "成长", 1, 1, 0, "甲", "成甲", 2},
        TypingCase{"InTheMiddle", "成长", -1, 0, 1, "甲", "成甲长", 2},
        TypingCase{"BackspaceAfterTheSecond", "成长", -1, 0, 2, "\b", "成", 1},
        TypingCase{"BackspaceDeletesTheSelection", "成长基金", 1, 2, 0, "\b", "成金", 1},
        TypingCase{"BackspaceAtTheStartLeavesTheCaretAtTheEnd", "成长", -1, 0, 0, "\b", "成长", 2},
        TypingCase{"SingleQuoteIsRefused", "成长", -1, 0, 2, "'", "成长", 2},
        TypingCase{"DoubleQuoteIsRefused", "成长", -1, 0, 1, "\"", "成长", 1},
        TypingCase{"ASurrogatePairIsOneCharacter", "成", -1, 0, 1, "\U00020000", "成\U00020000", 3},
        TypingCase{"BackspaceDeletesAWholeSurrogatePair", "成\U00020000", -1, 0, 3, "\b", "成", 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SearchBox, OneCharacterOverFiveThousandRowsListsAHundredWithTheFirstHighlighted) {
    QList<QPair<QString, QString>> many;
    // Codes are padded to six digits, so row 1 becomes 000001 with the name 基金1. Far more than a
    // hundred rows contain a 1, so the limit still applies after the search.
    for (int i = 1; i <= 5000; ++i)
        many.append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                     QStringLiteral("基金%1").arg(i)});
    loadLocally(funds(many));
    EXPECT_EQ(box->Items()->Count(), 100);
    showWindow(box);
    typeInto(box, QStringLiteral("1"));
    EXPECT_EQ(state(), "1|1|000001 基金1|100|0");
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
}

// A limit of 0 is treated as 1 and shows neither an empty nor an unlimited list.
TEST_F(SearchBox, AtLeastOneRowIsListedWhateverViewRecordCountSays) {
    box->SetViewRecordCount(0);
    loadLocally(funds(kFunds));
    EXPECT_EQ(box->Items()->Count(), 1);
    EXPECT_EQ(box->Items()->Strings(0), QStringLiteral("000001 甲基金"));
    EXPECT_EQ(box->Values()->Strings(0), QStringLiteral("000001"));
}

// The quote that is refused as a typed key is accepted in pasted text. The filter doubles it while
// the edit field shows it once, which leaves the caret at 7 and one matching row.
TEST_F(SearchBox, PastingOBrienInLocalModeFiltersOnTheLiteralText) {
    loadLocally(funds(kFunds));
    showWindow(box);
    QApplication::clipboard()->setText(QStringLiteral("O'Brien"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->DataSet()->Filter(), filterFor(QStringLiteral("O'Brien")));
    EXPECT_EQ(state(), "O'Brien|7|000005 O'Brien Fund|1|0");
    box->hidePopup();
}

TEST_F(SearchBox, CharactersFromAnInputMethodSearchAsTypedOnes) {
    loadLocally(funds(kFunds));
    showWindow(box);
    // Text still being composed is only a preview and not part of the edit field's text, so it
    // must not start a search.
    QInputMethodEvent composing(QStringLiteral("chengzhang"), {});
    QApplication::sendEvent(box, &composing);
    EXPECT_EQ(box->DataSet()->Filter(), QString()) << "a composition is no text yet";
    QInputMethodEvent committed;
    // Both characters arrive in one commit. They match 000002 and 000004, hence two entries with
    // the caret at 2.
    committed.setCommitString(QStringLiteral("成长"));
    QApplication::sendEvent(box, &committed);
    EXPECT_EQ(box->DataSet()->Filter(), filterFor(QStringLiteral("成长")));
    EXPECT_EQ(state(), "成长|2|000002 成长基金|2|0");
    box->hidePopup();
}

TEST_F(SearchBox, APasteFromTheEditMenuSearchesAndDeleteOnlyChangesTheText) {
    loadLocally(funds(kFunds));
    showWindow(box);
    QApplication::clipboard()->setText(QStringLiteral("甲"));
    // Calls the edit field directly, with no key event, so the search has to react to the paste
    // itself and not to Ctrl+V.
    box->lineEdit()->paste(); // what the edit field's context menu does
    EXPECT_EQ(box->DataSet()->Filter(), filterFor(QStringLiteral("甲")));
    EXPECT_EQ(box->Items()->Count(), 3);
    box->hidePopup();

    // Delete removes what follows the caret, so the caret has to stand before the pasted 甲.
    box->lineEdit()->setCursorPosition(0);
    changes = 0;
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->Text(), QString()) << "Delete types nothing";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->DataSet()->Filter(), filterFor(QStringLiteral("甲"))) << "and searches nothing";
}

TEST_F(SearchBox, EnterOnAHighlightedEntryTakesItsCaptionAndCode) {
    loadLocally(funds(kFunds));
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    typeInto(box, QStringLiteral("长"));
    ASSERT_EQ(box->Items()->Strings(0), QStringLiteral("000002 成长基金"));
    // Cleared after typing, so the one event counted belongs to Enter, which replaces the typed 成长
    // by the full caption.
    changes = 0;
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->Text(), QStringLiteral("000002 成长基金"));
    EXPECT_EQ(box->GetValue(), QStringLiteral("000002"));
    EXPECT_EQ(changes, 1);
}

// The style is changed after loading, so the six rows are already listed. The character must leave
// both the filter and the list as they were.
TEST_F(SearchBox, ADropDownListDoesNotSearch) {
    loadLocally(funds(kFunds));
    box->SetStyle(TqzComboBoxValueEn::csDropDownList);
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    EXPECT_EQ(box->DataSet()->Filter(), QString());
    EXPECT_EQ(box->Items()->Count(), kFunds.size());
}

// With no OnQuery handler there is nobody to ask, and database mode does not fall back to a local
// filter. The first three rows stay listed although O occurs in none of them, and the first is
// still highlighted.
TEST_F(SearchBox, DatabaseModeWithoutOnQueryListsTheFirstRowsItHolds) {
    box->SetViewRecordCount(3);
    box->DataSet()->SetRecordset(funds(kFunds));
    showWindow(box);
    typeInto(box, QStringLiteral("O"));
    EXPECT_EQ(box->DataSet()->Filter(), QString());
    EXPECT_EQ(state(), "O|1|000001 甲基金|3|0");
    box->hidePopup();
}

/// The owner's search: every call recorded, the rows whose name holds the text (or whose code
/// is the text) answered.
class DatabaseSearch : public SearchBox {
protected:
    // The base set-up must run first, because it creates the box that the handler is attached to.
    void SetUp() override {
        SearchBox::SetUp();
        box->OnQuery = controls::TComboQueryEvent(
            nullptr, [this](const QString& text, bool exact, ado::RecordsetPtr& rows) {
                // Marks an exact look-up by code with = and a search within names with ~, so that
                // one list shows both the kind and the order of the requests.
                queries.append((exact ? QStringLiteral("=") : QStringLiteral("~")) + text);
                QList<QPair<QString, QString>> matching;
                for (const auto& fund : kFunds)
                    if (exact ? fund.first == text : fund.second.contains(text))
                        matching.append(fund);
                rows = funds(matching);
            });
    }
    QStringList queries;
};

TEST_F(DatabaseSearch, TypingAsksTheOwnerForEachTextAndACutDoesNot) {
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    typeInto(box, QStringLiteral("长"));
    EXPECT_EQ(queries, QStringList({QStringLiteral("~成"), QStringLiteral("~成长")}));
    EXPECT_EQ(state(), "成长|2|000002 成长基金|2|0");

    // The cut text's change applies the highlighted entry's code again, which fetches that
    // code's row; the search after the cut asks for nothing and lists the rows now held.
    box->lineEdit()->setSelection(1, 1);
    // Forgets the two typing requests, so that what follows is caused by the cut alone.
    queries.clear();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(queries, QStringList({QStringLiteral("=000002")}));
    EXPECT_EQ(box->Text(), QStringLiteral("成"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("长"));
    EXPECT_EQ(box->Items()->Strings(0), QStringLiteral("000002 成长基金"));
    box->hidePopup();
}

// The search for 成 lists 000002 first and 000003 second, so row 1 is 000003. The last request must
// be the exact look-up of that code. The counter is not reset, so the one event covers typing and
// choosing together.
TEST_F(DatabaseSearch, ChoosingAnEntryLooksItsCodeUp) {
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    ASSERT_TRUE(box->view()->isVisible());
    queries.clear();
    chooseInList(box, 1);
    EXPECT_EQ(box->GetValue(), QStringLiteral("000003"));
    ASSERT_FALSE(queries.isEmpty());
    EXPECT_EQ(queries.last(), QStringLiteral("=000003"));
    EXPECT_EQ(changes, 1);
}

// The rows listed for 成 do not include 000001, so the box has to ask the owner for it. One exact
// request is expected, and the row that comes back is placed first and selected.
TEST_F(DatabaseSearch, SetValueFetchesTheCodesRowAndPutsItAtTheHead) {
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    queries.clear();
    changes = 0;
    box->SetValue(QStringLiteral("000001"));
    EXPECT_EQ(queries, QStringList({QStringLiteral("=000001")}));
    EXPECT_EQ(box->Items()->Strings(0), QStringLiteral("000001 甲基金"));
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(box->GetValue(), QStringLiteral("000001"));
    EXPECT_EQ(changes, 1);
    box->hidePopup();
}

// Two rows are listed, and 000006 is the sixth. It is found among the rows held and put in front,
// which makes three entries, one more than the limit of two.
TEST_F(SearchBox, SetValueInLocalModeFindsARowThatIsNotListed) {
    box->SetViewRecordCount(2);
    loadLocally(funds(kFunds));
    box->SetItemIndex(1);
    changes = 0;
    box->SetValue(QStringLiteral("000006"));
    EXPECT_EQ(box->Items()->Strings(0), QStringLiteral("000006 成金"));
    EXPECT_EQ(box->Items()->Count(), 3);
    EXPECT_EQ(box->GetValue(), QStringLiteral("000006"));
    EXPECT_EQ(changes, 1);

    // Unlike the plain value box, which clears its selection for an empty or unknown code, the
    // searching box keeps the present entry in both cases.
    box->SetValue(QString());
    EXPECT_EQ(box->ItemIndex(), 0) << "the empty code changes nothing";
    box->SetValue(QStringLiteral("999999"));
    EXPECT_EQ(box->ItemIndex(), 0) << "a code without a row changes nothing";
    EXPECT_EQ(changes, 1);
}

// The rows are present from the start, but while DataReady is unset SetValue neither lists nor
// selects. Once it is 1, the same call finds the row and selects it.
TEST_F(SearchBox, SetValueInLocalModeWaitsForDataReady) {
    box->SetConnecttDBQuery(false);
    box->DataSet()->SetRecordset(funds(kFunds));
    box->SetValue(QStringLiteral("000001"));
    EXPECT_EQ(box->Items()->Count(), 0);
    box->DataReady = 1;
    box->SetValue(QStringLiteral("000001"));
    EXPECT_EQ(box->ItemIndex(), 0);
}

TEST_F(SearchBox, OpeningTheListAfterASearchWithoutMatchesListsTheRowsAgain) {
    loadLocally(funds(kFunds));
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    // No name or code contains 成z, so the list is empty and the filter remains set until the list
    // is opened again.
    typeInto(box, QStringLiteral("z"));
    EXPECT_EQ(box->Items()->Count(), 0);
    box->hidePopup();
    // Opening an empty list drops the filter and lists all six rows, so that the user is not left
    // with nothing to choose from.
    box->showPopup();
    EXPECT_EQ(box->DataSet()->Filter(), QString());
    EXPECT_EQ(box->Items()->Count(), kFunds.size());
    box->hidePopup();
}

TEST_F(SearchBox, AFieldTheRowsLackIsReportedAndTheBoxGoesOn) {
    box->DisplayFields = {QStringLiteral("vc_missing")};
    box->SetConnecttDBQuery(false);
    box->DataSet()->SetRecordset(funds(kFunds));
    QStringList errors;
    // The application object outlives this test and the handler refers to a local list, so the
    // handler is cleared again below.
    vcl::Application()->OnException = vcl::TExceptionEvent(
        nullptr, [&errors](QObject*, const std::exception& e) { errors.append(e.what()); });
    showWindow(box);
    typeInto(box, QStringLiteral("成"));
    typeInto(box, QStringLiteral("长"));
    vcl::Application()->OnException.clear();
    // Each of the two characters starts a search that fails, giving one report each. The text must
    // still hold both, so the failure does not undo the typing.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(box->Text(), QStringLiteral("成长"));
    box->DisplayFields = {QStringLiteral("vc_fundname")};
    // The text is now 成长基, which 000002 matches. A searching state left set by the earlier
    // failures would keep this third search from running.
    typeInto(box, QStringLiteral("基"));
    EXPECT_EQ(box->Items()->Strings(0), QStringLiteral("成长基金")) << "the flags were cleared";
    box->hidePopup();
}

} // namespace
