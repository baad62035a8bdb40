// Bit buttons on a form: the modal result a click gives the form, Esc on a Cancel button, Enter
// on a Default one, and a click handler that raises.

#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TEdit.h"

#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using vcl::TBitBtn;

/// A shown form with an edit that has the focus and the two buttons of a dialog's foot.
class ButtonForm : public ::testing::Test {
protected:
    // The form owns the controls made on it, so nothing is deleted by hand. ok gets no modal
    // result and no Default or Cancel role here; a test that needs one sets it.
    void SetUp() override {
        edit = new vcl::TEdit(&form);
        ok = new TBitBtn(&form);
        ok->setGeometry(10, 40, 85, 25);
        cancel = new TBitBtn(&form);
        cancel->setGeometry(110, 40, 85, 25);
        cancel->SetModalResult(vcl::mrCancel);
        cancel->SetCancel(true);
        form.resize(220, 80);
        form.show();
        form.activateWindow();
        // The focus takes hold only in an active window, so this wait has to come before setFocus;
        // if it fails, the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
    }
    // The application object outlives each test, while a handler set in a test captures that
    // test's locals by reference. Clearing it keeps a later exception from writing into a list
    // that is gone.
    void TearDown() override { vcl::Application()->OnException.clear(); }

    vcl::TForm form;
    vcl::TEdit* edit = nullptr;
    TBitBtn* ok = nullptr;
    TBitBtn* cancel = nullptr;
};

TEST_F(ButtonForm, AClickGivesTheFormTheModalResultBeforeOnClickRuns) {
    // Starting at -1 tells a handler that never ran from one that saw a result.
    int resultSeenByHandler = -1;
    cancel->OnClick =
        vcl::TNotifyEvent(nullptr, [&](QObject*) { resultSeenByHandler = form.ModalResult(); });
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(form.ModalResult(), vcl::mrCancel);
    EXPECT_EQ(resultSeenByHandler, vcl::mrCancel);

    // Back to none first, so that the mrOk below can come only from ok's handler.
    form.SetModalResult(vcl::mrNone);
    ok->OnClick = vcl::TNotifyEvent(nullptr, [&](QObject*) { form.SetModalResult(vcl::mrOk); });
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(form.ModalResult(), vcl::mrOk) << "a button without a result leaves it to OnClick";
}

TEST_F(ButtonForm, EscThatNoControlTakesPressesTheCancelButton) {
    int clicks = 0;
    cancel->OnClick = vcl::TNotifyEvent(nullptr, [&](QObject*) { ++clicks; });
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.ModalResult(), vcl::mrCancel);

    // Each of the two presses has a single reason to do nothing: first the button is disabled but
    // still Cancel, then enabled but no longer Cancel. The count stays at 1 from the first Esc.
    cancel->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Escape);
    cancel->setEnabled(true);
    cancel->SetCancel(false);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1) << "neither a disabled Cancel button nor a plain one is pressed";
}

TEST_F(ButtonForm, EnterThatNoControlTakesPressesTheDefaultButton) {
    QStringList pressed;
    ok->OnClick = vcl::TNotifyEvent(nullptr, [&](QObject*) { pressed << "ok"; });
    cancel->OnClick = vcl::TNotifyEvent(nullptr, [&](QObject*) { pressed << "cancel"; });
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pressed, QStringList()) << "no Default button: Enter presses nothing";

    ok->SetDefault(true);
    EXPECT_TRUE(ok->property("Default").toBool());
    EXPECT_TRUE(ok->isDefault()) << "drawn as the default";
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed, (QStringList{"ok", "ok"})) << "Enter and keypad Enter, not Ctrl+Enter";

    // ok is still the Default button here, so the focus has to win over it. The list becomes ok,
    // ok, cancel.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(pressed.last(), QStringLiteral("cancel")) << "a focused button takes Enter itself";

    // The keys go straight to edit, although cancel still has the focus from the step above. As
    // with Esc, one reason is tried at a time, and the size stays at the 3 presses listed so far.
    ok->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);
    ok->setEnabled(true);
    ok->SetDefault(false);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 3) << "neither a disabled Default button nor a plain one";
}

TEST_F(ButtonForm, ABitButtonIsAButtonWithAPicture) {
    EXPECT_NE(qobject_cast<vcl::TButton*>(ok), nullptr) << "dialogs treat it as a push button";
    QPixmap glyph(16, 16);
    glyph.fill(Qt::green);
    ok->SetGlyph(glyph);
    EXPECT_FALSE(ok->icon().isNull());
    EXPECT_EQ(ok->iconSize(), QSize(16, 16));
}

TEST_F(ButtonForm, AClickHandlerThatRaisesReachesTheApplicationAndTheFormGoesOn) {
    QStringList errors;
    vcl::Application()->OnException = vcl::TExceptionEvent(
        nullptr, [&](QObject*, const std::exception& e) { errors.append(e.what()); });
    ok->OnClick =
        vcl::TNotifyEvent(nullptr, [](QObject*) { throw std::runtime_error("保存失败"); });
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList({"保存失败"}));

    // A second click on another button shows that the exception did not stop the form from
    // handling input.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(form.ModalResult(), vcl::mrCancel);
}

} // namespace
