// The toolkit's combo box: entries from Items, the user hooks, and a read-only state that the
// user cannot get past with keys or the mouse but can still copy from.

#include "ui/Properties.h"
#include "ui/controls/TCustomComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vcl::TCustomComboBox;

/// Types `text` into whatever has the focus, one character per key, as a user (or an input
/// method) does; QTest's own typing knows only Latin-1 keys.
void typeText(const QString& text) {
    // The character travels as the event's text, and the key code stays unknown. Each UTF-16 unit
    // is sent alone, so a character outside the basic plane would arrive as two halves.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

/// Presses a key on whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Needs a focused widget, so the box must have been given the focus first.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Shows a box with three entries and logs its three hooks into one list, so that a test can check
// with a single string which of them ran and in what order.
class ComboBoxWindow : public ::testing::Test {
protected:
    void SetUp() override {
        box = new TCustomComboBox(&window);
        box->setGeometry(10, 10, 100, 24);
        box->Items()->Assign(
            {QStringLiteral("甲基金"), QStringLiteral("乙基金"), QStringLiteral("丙基金")});
        box->OnChange = record("change");
        box->OnClick = record("click");
        box->OnDropDown = record("dropdown");
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }

    // The lambda keeps the pointer, not a copy of the text, so `what` must outlive the box; the
    // callers pass string literals.
    vcl::TNotifyEvent record(const char* what) {
        return vcl::TNotifyEvent(nullptr, [this, what](QObject*) { events.append(what); });
    }
    std::string seen() const { return events.join(u',').toStdString(); }
    bool opened() const { return box->DroppedDown(); }

    QWidget window;
    TCustomComboBox* box = nullptr;
    QStringList events;
};

// Selecting, setting text, editing the entries, switching the style and clearing are all done from
// code here, and none of them may reach a hook. Otherwise a dialog that fills its own fields would
// react as if the user had acted.
TEST_F(ComboBoxWindow, TheProgramRaisesNothing) {
    EXPECT_EQ(box->Style(), TCustomComboBox::csDropDown);
    EXPECT_EQ(box->DropDownCount(), 8);
    box->SetItemIndex(1);
    EXPECT_EQ(box->Text(), QStringLiteral("乙基金"));
    // Matches no entry in full. The entry added next begins with the same character, yet must not
    // complete or replace the text.
    box->SetText(QStringLiteral("丁"));
    box->Items()->Add(QStringLiteral("丁基金"));
    EXPECT_EQ(box->Text(), QStringLiteral("丁")) << "new entries keep the typed text";
    box->SetStyle(TCustomComboBox::csDropDownList);
    // In the list-only style text can only stand for an entry, so setting a caption selects it,
    // here index 2.
    box->SetText(QStringLiteral("丙基金"));
    EXPECT_EQ(box->ItemIndex(), 2);
    box->Items()->SetStrings(0, QStringLiteral("甲"));
    EXPECT_EQ(box->ItemIndex(), 2) << "changing another caption keeps the selection";
    box->Clear();
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(seen(), "");
}

TEST_F(ComboBoxWindow, ChoosingRunsClickThenChangeAndTypingRunsChange) {
    box->showPopup();
    EXPECT_EQ(seen(), "dropdown");
    QAbstractItemView* view = box->view();
    // The row is located only after the list is open, because its rectangle depends on the view's
    // layout.
    const QRect row = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(seen(), "dropdown,click,change");

    // Drops the events of the choice, so that typing is judged alone. The x is added behind the
    // chosen caption and raises change without click.
    events.clear();
    typeText(QStringLiteral("x"));
    EXPECT_EQ(box->Text(), QStringLiteral("丙基金x"));
    EXPECT_EQ(seen(), "change");
}

TEST_F(ComboBoxWindow, ColorPaintsTheFieldInBothStyles) {
    box->SetStyle(TCustomComboBox::csDropDownList);
    // All three channels are 0xF0, which is 240, so the result does not depend on the order of red
    // and blue in the number.
    ASSERT_TRUE(vcl::SetPropValue(box, QStringLiteral("Color"), 0xF0F0F0));
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(240, 240, 240));
    EXPECT_EQ(box->palette().color(QPalette::Button), QColor(240, 240, 240))
        << "a list-only box is drawn as a button face";
}

// SetDroppedDown takes the same way as a user opening the list, so OnDropDown runs, but only on a
// real change from closed to open. A read-only box ignores the request and does not call the hook
// either.
TEST_F(ComboBoxWindow, TheProgramOpensAndClosesTheListThroughTheHook) {
    box->SetDroppedDown(true);
    EXPECT_TRUE(box->view()->isVisible());
    box->SetDroppedDown(true);
    EXPECT_EQ(seen(), "dropdown") << "an open list is not opened again";
    box->SetDroppedDown(false);
    EXPECT_FALSE(box->view()->isVisible());

    box->SetReadOnly(true);
    box->SetDroppedDown(true);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(seen(), "dropdown");
}

// The hook has to run before the list is sized, or a width set in it would only show at the next
// opening. The box is 100 pixels wide, so 260 can come only from the hook; a width of 0 lifts that
// minimum again.
TEST_F(ComboBoxWindow, DropDownHookMayWidenTheListBeforeItOpens) {
    box->OnDropDown = vcl::TNotifyEvent(nullptr, [this](QObject*) { box->SetDropDownWidth(260); });
    box->showPopup();
    ASSERT_TRUE(opened());
    EXPECT_GE(box->view()->window()->width(), 260);
    box->hidePopup();

    box->OnDropDown = vcl::TNotifyEvent(nullptr, [this](QObject*) { box->SetDropDownWidth(0); });
    box->showPopup();
    EXPECT_LT(box->view()->window()->width(), 260);
}

TEST_F(ComboBoxWindow, ReadOnlyEditFieldRefusesTypingButCopies) {
    box->SetItemIndex(0);
    ASSERT_TRUE(vcl::SetPropValue(box, QStringLiteral("ReadOnly"), true));
    typeText(QStringLiteral("乙x"));
    press(Qt::Key_Backspace);
    // Pasting is tried with whatever the clipboard holds; the text must stay the same in any case.
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->Text(), QStringLiteral("甲基金"));

    // Emptied first, so that the caption found afterwards can only come from the copy below.
    QApplication::clipboard()->clear();
    press(Qt::Key_Home);
    press(Qt::Key_End, Qt::ShiftModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("甲基金"));
    EXPECT_EQ(box->ItemIndex(), 0) << "Home and End select text, they choose no entry";
    EXPECT_EQ(seen(), "");
}

/// One way a user tries to change or open a read-only box.
struct Attempt {
    const char* name;
    int style;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // box as an argument.
    void (*act)(TCustomComboBox& box);
};

class ReadOnlyComboBox : public ComboBoxWindow, public ::testing::WithParamInterface<Attempt> {};

// The entry is chosen before the box becomes read-only, and it is the middle one, so that a step
// up as well as a step down would show as a changed index.
TEST_P(ReadOnlyComboBox, NeitherChangesNorOpens) {
    box->SetStyle(GetParam().style);
    box->SetItemIndex(1);
    box->SetReadOnly(true);
    box->setFocus();
    GetParam().act(*box);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->Text(), QStringLiteral("乙基金"));
    EXPECT_FALSE(opened());
    EXPECT_EQ(seen(), "");
    EXPECT_TRUE(box->hasFocus()) << "a read-only box keeps the focus";

    // Read-only binds the user alone: a call from code still selects.
    box->SetItemIndex(2);
    EXPECT_EQ(box->ItemIndex(), 2) << "the program still chooses";
}

constexpr int kEdit = TCustomComboBox::csDropDown;
constexpr int kList = TCustomComboBox::csDropDownList;

// clang-format off
const Attempt kAttempts[] = {
    {"EditTyping",      kEdit, [](TCustomComboBox&) { typeText(QStringLiteral("丙")); }},
    {"ListTypeAhead",   kList, [](TCustomComboBox&) { typeText(QStringLiteral("丙")); }},
    {"EditDown",        kEdit, [](TCustomComboBox&) { press(Qt::Key_Down); }},
    {"ListDown",        kList, [](TCustomComboBox&) { press(Qt::Key_Down); }},
    {"ListUp",          kList, [](TCustomComboBox&) { press(Qt::Key_Up); }},
    {"ListPageDown",    kList, [](TCustomComboBox&) { press(Qt::Key_PageDown); }},
    {"ListEnd",         kList, [](TCustomComboBox&) { press(Qt::Key_End); }},
    {"EditF4",          kEdit, [](TCustomComboBox&) { press(Qt::Key_F4); }},
    {"ListF4",          kList, [](TCustomComboBox&) { press(Qt::Key_F4); }},
    {"EditAltDown",     kEdit, [](TCustomComboBox&) { press(Qt::Key_Down, Qt::AltModifier); }},
    {"ListAltDown",     kList, [](TCustomComboBox&) { press(Qt::Key_Down, Qt::AltModifier); }},
    {"ListSpace",       kList, [](TCustomComboBox&) { press(Qt::Key_Space); }},
    {"ListClick",       kList, [](TCustomComboBox& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
    {"EditArrowClick",  kEdit, [](TCustomComboBox& b) {
        // Five pixels inside the right edge, where the arrow is drawn; a click at the centre would
        // hit the text field instead.
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(b.width() - 5, b.height() / 2)); }},
    {"ListDoubleClick", kList, [](TCustomComboBox& b) { QTest::mouseDClick(&b, Qt::LeftButton); }},
    {"ListWheel",       kList, [](TCustomComboBox& b) {
        // An angle of -120 is one wheel notch towards the user, which would normally move a closed
        // box to the next entry. The event is built by hand and sent straight to the box.
        QWheelEvent wheel(QPointF(5, 5), b.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&b, &wheel); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Attempts, ReadOnlyComboBox, ::testing::ValuesIn(kAttempts),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
