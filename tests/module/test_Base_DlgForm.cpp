// The base dialog: its frame of components, creation and show steps, the tab order by
// position, the read-only presentation of controls and of the whole dialog, and the key filter
// a dialog may attach, driven with real key events.

#include "FakeHost.h"
#include "dialog/Base_DlgForm.h"
#include "host/qzPubUtils.h"
#include "ui/Properties.h"
#include "ui/TApplication.h"
#include "ui/TPanel.h"
#include "ui/controls/TBevel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TGroupBox.h"
#include "ui/controls/TImage.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TMemo.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using dialog::TBaseDialogForm;

// Runs TBaseDialogForm with live widgets: forms are created, shown and sent key events, and their
// controls' properties are read back. The helper here makes a control of a chosen class at a fixed
// place; the parent owns it, so it goes with the form. Creation order and position are varied
// separately, since the tab order tests depend on the difference. Tests that build a form without
// CreateForm call AfterConstruction or SortTabOrder themselves where they need the effect, after
// placing their controls.
template <typename C>
C* place(QWidget* parent, int left, int top, int width = 200, int height = 21) {
    auto* control = new C(parent);
    control->setGeometry(left, top, width, height);
    return control;
}

// ---- the frame --------------------------------------------------------------------------------

TEST(BaseDialogFrame, CreationGivesThePictureTheSkinAndAShowHidesTitleImageAndBevels) {
    // The fake host must exist before the form is created, as the skin request it records is made
    // during creation.
    qztest::FakeHost host;
    // The host's skin service is asked only inside the host, which a mapped block shows.
    tovrin::OpenGlobalMemory(900000 + static_cast<int>(getpid() % 90000));
    // The block number above lies between 900000 and 989999 and comes from the process ID, so test
    // processes running side by side rarely meet in one block.
    auto* form = vcl::CreateForm<TBaseDialogForm>();
    // The mapping is needed during creation alone; closing it here keeps it from leaking into
    // later tests.
    tovrin::CloseGlobalMemory();

    EXPECT_EQ(form->size(), QSize(429, 322));
    EXPECT_TRUE(form->ImageTool->HasPicture());
    EXPECT_EQ(form->ImageTool->geometry(), QRect(10, 3, 40, 32));
    EXPECT_TRUE(form->ImageTool->Stretch());
    // A fatal check, because first() on an empty list below would be invalid.
    ASSERT_EQ(host.skinnedForms.size(), 1);
    EXPECT_EQ(host.skinnedForms.first(), qMakePair(static_cast<QWidget*>(form), 0));
    // The foot fills the bottom of the form: 281 + 41 = 322, the form's height.
    EXPECT_EQ(form->PanelFoot->geometry(), QRect(0, 281, 429, 41));
    EXPECT_EQ(form->PanelHead->geometry(), QRect(0, 0, 429, 25));
    // The line is the last pixel row of the head panel, which covers rows 0 to 24.
    EXPECT_EQ(form->lblSubTitleBottomLine->geometry(), QRect(0, 24, 429, 1));
    EXPECT_EQ(form->BBtnCancel->ModalResult(), vcl::mrCancel);
    EXPECT_EQ(form->BBtnOK->ModalResult(), vcl::mrNone);

    // All three are switched on first, so that finding them hidden afterwards can be put down to
    // the show step.
    form->LabelTitle->SetVisible(true);
    form->ImageTool->SetVisible(true);
    form->Bevel2->SetVisible(true);
    form->show();
    EXPECT_FALSE(form->LabelTitle->isVisible());
    EXPECT_FALSE(form->ImageTool->isVisible());
    EXPECT_FALSE(form->Bevel2->isVisible());
    EXPECT_TRUE(form->LabelDesc->isVisible());
    delete form;
}

TEST(BaseDialogFrame, APictureOfTheDerivedFormIsKept) {
    auto* form = new TBaseDialogForm();
    QPixmap own(8, 8);
    own.fill(Qt::blue);
    // The picture has to be set before AfterConstruction, which otherwise supplies its own. Both
    // the 8 by 8 picture and the image's first geometry must survive, unlike the 10, 3, 40, 32
    // expected in the creation test.
    form->ImageTool->SetPicture(own);
    form->AfterConstruction();
    EXPECT_EQ(form->ImageTool->geometry(), QRect(18, 89, 32, 40));
    EXPECT_EQ(form->ImageTool->Picture().size(), QSize(8, 8));
    delete form;
}

TEST(BaseDialogFrame, EscPressesCancelAndEndsTheRunWithCancel) {
    auto* form = vcl::CreateForm<TBaseDialogForm>();
    // The callback receives the dialog that ShowModal runs, shows it, presses Esc and hands back
    // the modal result the key left behind. No blocking loop has to be ended from outside.
    vcl::ScopedModalDriver driver([](QWidget* dialog) {
        dialog->show();
        QTest::keyClick(dialog, Qt::Key_Escape);
        return static_cast<TBaseDialogForm*>(dialog)->ModalResult();
    });
    EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
    delete form;
}

TEST(BaseDialogFrame, OpensCentredOnTheApplicationsMainForm) {
    QWidget mainForm;
    mainForm.setGeometry(100, 80, 900, 700);
    mainForm.show();
    // The main form is application-wide state. It is saved here and put back at the end, since the
    // local widget is destroyed with the test and must not stay registered.
    QWidget* before = vcl::Application()->MainForm();
    vcl::Application()->SetMainForm(&mainForm);
    auto* form = vcl::CreateForm<TBaseDialogForm>();
    form->show();
    const QPoint offset = form->frameGeometry().center() - mainForm.frameGeometry().center();
    // Centres are whole pixels, so rounding may shift one coordinate by one; the sum of both
    // distances may therefore reach 1.
    EXPECT_LE(offset.manhattanLength(), 1) << "centre off by " << offset.x() << "," << offset.y();
    delete form;
    vcl::Application()->SetMainForm(before);
}

// ---- tab order by position ----------------------------------------------------------------

/// A dialog laid out like the record editor: eight controls in two columns at four tops, head
/// and foot panels, created in an order that has nothing to do with their places.
class EditorLayout : public TBaseDialogForm {
public:
    // The fields are placed before AfterConstruction runs, because that step numbers the controls
    // that exist at that moment.
    EditorLayout() {
        resize(632, 262);
        PanelHead->SetHeight(27);
        const int lefts[] = {104, 424};
        const int tops[] = {48, 80, 128, 160};
        // Counts down so that creation runs against the reading order. i % 2 picks the column and
        // i / 2 the row: i = 7 makes field8 at 424, 160 first, and i = 0 makes field1 at 104, 48
        // last.
        for (int i = 7; i >= 0; --i) {
            auto* edit = place<vcl::TEdit>(this, lefts[i % 2], tops[i / 2]);
            edit->setObjectName(QStringLiteral("field%1").arg(i + 1));
        }
        AfterConstruction();
    }
    // The name must belong to an existing child, as the search result is used without a null
    // check.
    int order(const QString& name) const {
        return findChild<QWidget*>(name)->property("TabOrder").toInt();
    }
};

TEST(SortTabOrder, ARecordEditorLayoutIsNumberedRowByRowLeftBeforeRight) {
    EditorLayout form;
    EXPECT_EQ(form.PanelHead->TabOrder(), 0);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(form.order(QStringLiteral("field%1").arg(i)), i) << "field" << i;
    // The head at the top takes 0 and the eight fields 1 to 8, which leaves 9 for the foot.
    EXPECT_EQ(form.PanelFoot->TabOrder(), 9);
}

struct PositionCase {
    const char* name;
    QPoint first; // left, top of the control created first
    QPoint second;
    // Whether the control created second must get the smaller tab number.
    bool secondComesFirst;
};

class SortTabOrderPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(SortTabOrderPositions, OrdersByTopThenLeft) {
    TBaseDialogForm form;
    // The panels are aligned at the very top and bottom and stay out of the way.
    auto* a = place<vcl::TEdit>(&form, GetParam().first.x(), GetParam().first.y());
    auto* b = place<vcl::TEdit>(&form, GetParam().second.x(), GetParam().second.y());
    form.SortTabOrder();
    EXPECT_EQ(b->TabOrder() < a->TabOrder(), GetParam().secondComesFirst);
}

// Tops are compared exactly, without tolerance for nearly level controls: 49 beats 50 even though
// its left is 300 against 10. The left edge decides between equal tops alone, and creation order
// must not matter in these rows.
INSTANTIATE_TEST_SUITE_P(
    Table, SortTabOrderPositions,
    ::testing::Values(PositionCase{"SameTopLeftFirst", {10, 50}, {200, 50}, false},
                      PositionCase{"SameTopRightCreatedFirst", {200, 50}, {10, 50}, true},
                      PositionCase{"OnePixelHigherWinsWhateverItsLeft", {10, 50}, {300, 49}, true},
                      PositionCase{"LowerComesLater", {300, 49}, {10, 50}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SortTabOrder, ControlsInsideAContainerKeepTheirOwnOrder) {
    TBaseDialogForm form;
    auto* box = place<vcl::TGroupBox>(&form, 10, 40, 300, 200);
    // The lower edit is created first. Sorting the form must not reach into the box, so it keeps 0
    // at top 100 while the edit at top 20 keeps 1.
    auto* lower = place<vcl::TEdit>(box, 10, 100);
    auto* upper = place<vcl::TEdit>(box, 10, 20);
    form.SortTabOrder();
    EXPECT_EQ(lower->TabOrder(), 0);
    EXPECT_EQ(upper->TabOrder(), 1);
}

// ---- read-only presentation ---------------------------------------------------------------

struct ReadOnlyCase {
    const char* name;
    // Builds the control on the given form, which then owns it.
    std::function<QWidget*(QWidget*)> make;
    // The flags tell the test which properties may be asked for by name; a control without
    // ReadOnly or Color is not queried for them.
    bool hasReadOnly;
    bool hasColor;
    // Buttons show read-only by being disabled; the other controls of the table stay enabled.
    bool isButton;
};

class ControlReadOnly : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ControlReadOnly, TrueThenFalseGivesBackTabStopEditabilityAndTheWindowColour) {
    TBaseDialogForm form;
    QWidget* control = GetParam().make(&form);

    // Properties are read by name through GetPropValue, so one test body serves control classes
    // that share no common interface here.
    form.SetControlReadOnly(control, true);
    EXPECT_FALSE(vcl::GetPropValue(control, QStringLiteral("TabStop")).toBool());
    if (GetParam().hasReadOnly) {
        EXPECT_TRUE(vcl::GetPropValue(control, QStringLiteral("ReadOnly")).toBool());
    }
    if (GetParam().hasColor) {
        EXPECT_EQ(vcl::GetPropValue(control, QStringLiteral("Color")).toInt(), 0xF0F0F0);
    }
    EXPECT_EQ(control->isEnabled(), !GetParam().isButton);

    // The second call must undo the first completely, including the enabled state of a button.
    form.SetControlReadOnly(control, false);
    EXPECT_TRUE(vcl::GetPropValue(control, QStringLiteral("TabStop")).toBool());
    if (GetParam().hasReadOnly) {
        EXPECT_FALSE(vcl::GetPropValue(control, QStringLiteral("ReadOnly")).toBool());
    }
    if (GetParam().hasColor) {
        EXPECT_EQ(vcl::GetPropValue(control, QStringLiteral("Color")).toInt(), vcl::clWindow);
    }
    EXPECT_TRUE(control->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlReadOnly,
    ::testing::Values(ReadOnlyCase{"Edit", [](QWidget* p) { return place<vcl::TEdit>(p, 10, 40); },
                                   true, true, false},
                      ReadOnlyCase{"CurrencyEdit",
                                   [](QWidget* p) { return place<vcl::TCurrencyEdit>(p, 10, 40); },
                                   true, true, false},
                      ReadOnlyCase{"Memo", [](QWidget* p) { return place<vcl::TMemo>(p, 10, 40); },
                                   true, true, false},
                      ReadOnlyCase{"CheckBoxHasOnlyAColour",
                                   [](QWidget* p) { return place<vcl::TCheckBox>(p, 10, 40); },
                                   false, true, false},
                      ReadOnlyCase{"ButtonIsDisabled",
                                   [](QWidget* p) { return place<vcl::TBitBtn>(p, 10, 40); }, false,
                                   false, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ControlReadOnly, APanelKeepsItsColourAndOnlyLosesItsTabStop) {
    TBaseDialogForm form;
    auto* panel = place<vcl::TPanel>(&form, 10, 40);
    // The tab stop is set first, otherwise its loss could not be seen.
    panel->SetTabStop(true);
    const vcl::TColor colour = panel->Color();
    form.SetControlReadOnly(panel, true);
    EXPECT_FALSE(panel->TabStop());
    EXPECT_EQ(panel->Color(), colour);
}

TEST(ControlReadOnly, AListSkipsEntriesThatAreNoControls) {
    TBaseDialogForm form;
    auto* edit = place<vcl::TEdit>(&form, 10, 40);
    QObject notAControl;
    // The edit stands last on purpose: it turns read-only only if the loop carries on past the
    // plain object and the null pointer.
    form.SetControlsReadOnly({&notAControl, nullptr, edit}, true);
    EXPECT_TRUE(edit->ReadOnly());
}

TEST(FormReadOnly, GroupBoxesKeepTheirLookTheirContentsTurnGreyAndTheFootStaysUsable) {
    TBaseDialogForm form;
    auto* box = place<vcl::TGroupBox>(&form, 10, 40, 300, 150);
    // Colour and tab stop get known values beforehand, so that the later checks show the box
    // itself was left alone while its contents changed.
    box->SetColor(vcl::clBtnFace);
    box->SetTabStop(true);
    auto* inside = place<vcl::TEdit>(box, 10, 20);
    auto* outside = place<vcl::TEdit>(&form, 10, 200);
    auto* inHead = place<vcl::TEdit>(form.PanelHead, 300, 2, 60);

    form.SetFormReadOnly();
    EXPECT_EQ(box->Color(), vcl::clBtnFace);
    EXPECT_TRUE(box->TabStop());
    EXPECT_TRUE(inside->ReadOnly());
    EXPECT_EQ(inside->Color(), 0xF0F0F0);
    EXPECT_FALSE(inside->TabStop());
    EXPECT_TRUE(outside->ReadOnly());
    // The foot panel loses its own tab stop, but the buttons on it stay enabled and reachable by
    // Tab, so the dialog can still be closed.
    EXPECT_FALSE(form.PanelFoot->TabStop());
    EXPECT_TRUE(form.BBtnOK->isEnabled());
    EXPECT_TRUE(form.BBtnCancel->isEnabled());
    EXPECT_TRUE(form.BBtnOK->TabStop());
    EXPECT_FALSE(inHead->ReadOnly()) << "the head's contents stay as they are";
}

// ---- the key filter -----------------------------------------------------------------------

/// A dialog with the key filter attached and a plain edit, a memo and a second edit.
class KeyFilter : public ::testing::Test {
protected:
    // AfterConstruction follows the three controls so that they are numbered by their tops 40, 70
    // and 140. The Enter tests rely on that order: edit, memo, next.
    void SetUp() override {
        form = new TBaseDialogForm();
        edit = place<vcl::TEdit>(form, 10, 40);
        memo = place<vcl::TMemo>(form, 10, 70, 200, 60);
        next = place<vcl::TEdit>(form, 10, 140);
        form->AfterConstruction();
        // The filter needs both the handler and KeyPreview; with the preview off, keys go straight
        // to the control.
        form->OnKeyPress = dialog::TKeyPressEvent(form, &TBaseDialogForm::FormKeyPress);
        form->SetKeyPreview(true);
        form->show();
        form->activateWindow();
        // Focus checks work only in an active window. If the wait fails, the test body is skipped,
        // but TearDown still runs and frees the form.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override { delete form; }

    // Sends one key event per character, carrying the character as text and no known key code, so
    // the filter has to judge by the text.
    void type(QWidget* target, const QString& text) {
        target->setFocus();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    TBaseDialogForm* form = nullptr;
    // The three controls are children of the form and are deleted with it.
    vcl::TEdit* edit = nullptr;
    vcl::TMemo* memo = nullptr;
    vcl::TEdit* next = nullptr;
};

TEST_F(KeyFilter, MarkupCharactersAreRefusedInAPlainEditOnly) {
    // Five of the eight characters are markup and must vanish, which leaves abc; the memo below
    // keeps its bracket.
    type(edit, QStringLiteral("a<b>\"c&'"));
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    type(memo, QStringLiteral("a<b"));
    EXPECT_EQ(memo->Text(), QStringLiteral("a<b"));
}

TEST_F(KeyFilter, EnterMovesOnFromAnEditAndBreaksTheLineInAMemoThatWantsIt) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);

    type(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    type(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->Text(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), memo);

    // With WantReturns off the same key leaves the memo, and the text must not gain a line break
    // on the way.
    memo->SetWantReturns(false);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(memo->Text(), QStringLiteral("a\nb"));
}

TEST_F(KeyFilter, WithoutKeyPreviewTheControlsGetEveryKey) {
    // The handler stays attached, so the preview switch alone must keep it from being called.
    form->SetKeyPreview(false);
    type(edit, QStringLiteral("a<b"));
    EXPECT_EQ(edit->Text(), QStringLiteral("a<b"));
}

} // namespace
