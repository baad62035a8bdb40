// Modal runs: the scripted driver tests use, the real one with its nested event loop, and the
// keyboard handed back to the window that opened the dialog.

#include "ParamName.h"
#include "ui/Messages.h"
#include "ui/ModalDriver.h"
#include "ui/TForm.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An OK button that sets the form's modal result, as a dialog's buttons do.
class OkForm : public vcl::TForm {
public:
    OkForm() {
        ok = new QPushButton(QStringLiteral("确定"), this);
        // The click only stores the result. Ending the run is left to whichever modal driver is in
        // force.
        connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(vcl::mrOk); });
    }
    QPushButton* ok;
};

// Ends a real modal run that the code under test failed to end, so that a fault fails the
// test instead of hanging it. mrAbort is never the answer a test expects.
void abortIfStillRunning(vcl::TForm* form) {
    // The form is the timer's context object, so the callback is dropped if the form is destroyed
    // within the five seconds, as happens in a run that ends normally.
    QTimer::singleShot(5000, form, [form] { form->SetModalResult(vcl::mrAbort); });
}

} // namespace

TEST(ScriptedModalDriver, GetsTheDialogAndAnswersWithoutALoop) {
    OkForm form;
    // ShowModal must reset this to mrNone before the driver gets the form, or the old answer could
    // pass for a new one. The script checks the reset.
    form.SetModalResult(vcl::mrCancel); // left from an earlier run
    {
        // The script stands in for the user, and what it returns is what ShowModal answers. The
        // inner block limits how long the driver is installed.
        vcl::ScopedModalDriver driver([&](QWidget* dialog) {
            EXPECT_EQ(dialog, &form);
            EXPECT_TRUE(form.IsShownModally());
            EXPECT_EQ(form.ModalResult(), vcl::mrNone);
            QTest::mouseClick(form.ok, Qt::LeftButton);
            return form.ModalResult();
        });
        EXPECT_EQ(form.ShowModal(), vcl::mrOk);
        EXPECT_EQ(driver.RunCount(), 1);
    }
    // The modal state ends with the run, while the result stays readable for the caller.
    EXPECT_FALSE(form.IsShownModally());
    EXPECT_EQ(form.ModalResult(), vcl::mrOk);
}

TEST(ScriptedModalDriver, ScriptsNestAndRestoreTheDriverBefore) {
    vcl::ModalDriver* real = &vcl::CurrentModalDriver();
    {
        vcl::ScopedModalDriver outer([](QWidget*) { return vcl::mrYes; });
        {
            // The innermost driver answers until its block ends, then the outer one is back in
            // force. Each counts its own runs, so outer ends with 1 and not 2.
            vcl::ScopedModalDriver inner([](QWidget*) { return vcl::mrNo; });
            QDialog box;
            EXPECT_EQ(vcl::ShowModal(&box), vcl::mrNo);
        }
        QDialog box;
        EXPECT_EQ(vcl::ShowModal(&box), vcl::mrYes);
        EXPECT_EQ(outer.RunCount(), 1);
    }
    EXPECT_EQ(&vcl::CurrentModalDriver(), real);
}

TEST(ScriptedModalDriver, CloseGivesAFormShownModallyCancel) {
    vcl::TForm form;
    vcl::ScopedModalDriver driver([&](QWidget*) {
        // During a modal run Close has to leave a result, here mrCancel, unlike for a form that is
        // not modal.
        form.Close();
        return form.ModalResult();
    });
    EXPECT_EQ(vcl::ShowModal(&form), vcl::mrCancel);
}

TEST(RealModalDriver, AModalResultSetFromAQueuedEventEndsTheRun) {
    OkForm form;
    abortIfStillRunning(&form);
    // Queued before the run starts, the zero timer can fire only in the nested event loop, by
    // which time the form must be visible and application modal.
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
        QTest::mouseClick(form.ok, Qt::LeftButton);
    });

    EXPECT_EQ(form.ShowModal(), vcl::mrOk);
    EXPECT_FALSE(form.isVisible());
    // The modality was raised for the run only and must be put back afterwards.
    EXPECT_EQ(form.windowModality(), Qt::NonModal);
}

TEST(RealModalDriver, APostedMessageMayEndTheRun) {
    constexpr unsigned WM_DONE = vcl::WM_USER + 1;
    vcl::TForm form;
    abortIfStillRunning(&form);
    vcl::OnMessage(&form, WM_DONE,
                   [&form](vcl::TMessage& m) { form.SetModalResult(static_cast<int>(m.WParam)); });
    // The message is posted, not sent, so it waits until showing is over and the nested loop
    // delivers it. The handler then turns its wParam, mrRetry, into the modal result.
    form.OnShow = vcl::TNotifyEvent(
        &form, [&form](QObject*) { vcl::PostMessage(&form, WM_DONE, vcl::mrRetry); });

    EXPECT_EQ(vcl::ShowModal(&form), vcl::mrRetry);
}

TEST(RealModalDriver, ClosingTheWindowGivesCancel) {
    vcl::TForm form;
    abortIfStillRunning(&form);
    // This is QWidget's own close(), the path that the window's close button takes, and not the
    // form's Close().
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
}

TEST(RealModalDriver, AResultDecidedWhileShowingEndsTheRunAtOnce) {
    vcl::TForm form;
    abortIfStillRunning(&form);
    // The result is set during showing, before any loop runs. The driver must reset the old result
    // before it shows the form and look at the new one afterwards, or the run would wait until the
    // abort timer ends it.
    form.OnShow =
        vcl::TNotifyEvent(&form, [&form](QObject*) { form.SetModalResult(vcl::mrIgnore); });
    EXPECT_EQ(form.ShowModal(), vcl::mrIgnore);
}

TEST(RealModalDriver, RunsADialogThroughExec) {
    QDialog box;
    // A plain QDialog has no modal result of the form's kind; accept() ends its exec(), whose
    // return value is passed on.
    QTimer::singleShot(0, &box, &QDialog::accept);
    EXPECT_EQ(vcl::ShowModal(&box), QDialog::Accepted);
}

namespace {

/// A shown, active window whose second field has the focus, as an operator left it before a
/// dialog opened.
class WindowWithFocus : public ::testing::Test {
protected:
    void SetUp() override {
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        second->move(0, 30);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), second);
    }

    /// After the run: the window is active and its field has the keyboard again.
    void expectKeyboardBack() {
        // Not qWaitForWindowActive: a window counts as active with it while a dialog of its
        // own still has the window system's focus.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }));
        EXPECT_EQ(QApplication::focusWidget(), second);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        EXPECT_EQ(second->text(), QStringLiteral("7"));
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

} // namespace

TEST_F(WindowWithFocus, GetsTheKeyboardBackAfterAScriptedDialog) {
    OkForm dialog;
    vcl::ScopedModalDriver driver([&](QWidget* shown) {
        shown->show();
        shown->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
        QTest::mouseClick(dialog.ok, Qt::LeftButton);
        shown->hide();
        return dialog.ModalResult();
    });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);
    expectKeyboardBack();
}

TEST_F(WindowWithFocus, GetsTheKeyboardBackAfterARealModalRun) {
    OkForm dialog;
    abortIfStillRunning(&dialog);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.activateWindow();
        QTest::mouseClick(dialog.ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);
    expectKeyboardBack();
}

namespace {

/// A dialog that comes up right after another one, before events have run in between: the
/// window still recorded as active is then the first dialog, hidden or already gone.
struct BackToBackCase {
    const char* name;
    bool firstGone; // the first dialog is destroyed once its run is over
};

class DialogsBackToBack : public WindowWithFocus,
                          public ::testing::WithParamInterface<BackToBackCase> {};

/// Runs `dialog` for real, waits for it to be the active window and presses its OK.
int runActivatedAndOk(OkForm& dialog) {
    abortIfStillRunning(&dialog);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(dialog.ok, Qt::LeftButton);
    });
    return dialog.ShowModal();
}

} // namespace

TEST_P(DialogsBackToBack, GiveTheKeyboardBackToTheWindowThatOpenedTheFirst) {
    auto firstBox = std::make_unique<OkForm>();
    EXPECT_EQ(runActivatedAndOk(*firstBox), vcl::mrOk);
    if (GetParam().firstGone)
        firstBox.reset();
    OkForm secondBox;
    EXPECT_EQ(runActivatedAndOk(secondBox), vcl::mrOk);
    expectKeyboardBack();
}

INSTANTIATE_TEST_SUITE_P(WindowWithFocus, DialogsBackToBack,
                         ::testing::Values(BackToBackCase{"FirstHidden", false},
                                           BackToBackCase{"FirstDestroyed", true}),
                         qztest::ParamName());

TEST_F(WindowWithFocus, ADialogOverNoActiveWindowGivesTheKeyboardToItsParentWindow) {
    {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    OkForm dialog;
    dialog.setParent(&window, Qt::Dialog);
    EXPECT_EQ(runActivatedAndOk(dialog), vcl::mrOk);
    expectKeyboardBack();
}

TEST_F(WindowWithFocus, AWindowHiddenDuringTheRunStaysHidden) {
    QDialog box;
    vcl::ScopedModalDriver driver([&](QWidget*) {
        window.hide();
        return vcl::mrOk;
    });
    EXPECT_EQ(vcl::ShowModal(&box), vcl::mrOk);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}
