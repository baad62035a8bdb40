// A memo in a dialog: Enter starts a line, or goes on to the dialog when the memo does not
// want it.

#include "ui/controls/TMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vcl::TMemo;

/// A window that counts the Enter keys its controls leave to it.
class DialogWindow : public QWidget {
public:
    int enters = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return)
            ++enters;
    }
};

class MemoInDialog : public ::testing::Test {
protected:
    void SetUp() override {
        memo = new TMemo(&window);
        memo->SetText(QStringLiteral("备注"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
    }

    DialogWindow window;
    TMemo* memo = nullptr;
};

TEST_F(MemoInDialog, EnterStartsALineWhenTheMemoWantsIt) {
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), QStringLiteral("备注\n"));
    EXPECT_EQ(window.enters, 0);
}

TEST_F(MemoInDialog, WithoutWantReturnsEnterGoesToTheDialogAndCtrlEnterStartsALine) {
    memo->SetWantReturns(false);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), QStringLiteral("备注"));
    EXPECT_EQ(window.enters, 1);

    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), QStringLiteral("备注\n"));
}

TEST_F(MemoInDialog, AReadOnlyMemoStillCopies) {
    memo->SetReadOnly(true);
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(memo->Text(), QStringLiteral("备注"));
    QApplication::clipboard()->clear();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("备注"));
}

} // namespace
