// Message boxes answer as the Windows message box does, whether the host shows them or the
// host library shows its own; the wait notice nests.

#include "FakeHost.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "Qzwaitform.h"
#include "Qzwinutils.h"
#include "ui/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One answer is queued for two boxes. The first call takes the queued IDCANCEL, and the second,
// with nothing left in the queue, gets IDOK from the fake host. So the first check proves that the
// host's answer comes back through qzMsgBox unchanged.
TEST(MessageBox, TheHostsServiceShowsItWhenInstalled) {
    qztest::FakeHost host;
    host.queueBoxAnswer(qz::IDCANCEL);
    EXPECT_EQ(qz::qzMsgBox(QStringLiteral("请确认"), QStringLiteral("确认删除"), 289),
              qz::IDCANCEL);
    EXPECT_EQ(qz::qzMsgBox(QStringLiteral("完成"), QStringLiteral("提示"), 64), qz::IDOK);
    // Stops the test here if a box did not reach the host, because the lines below index into the
    // list.
    ASSERT_EQ(host.boxes().size(), 2);
    EXPECT_EQ(host.boxes().at(0).caption, QStringLiteral("确认删除"));
    EXPECT_EQ(host.boxes().at(0).flags, 289);
}

// One box of the library's own: what goes in (flags and the button to press) and what must come
// out (icon, default button and returned number).
struct OwnBoxCase {
    const char* name;
    // The bits of the Windows message box. 289 is 256 + 32 + 1: second button as default, question
    // icon, OK and Cancel. That is why the rows with 289 expect Cancel as the default.
    int flags;
    QMessageBox::StandardButton click; // NoButton: closed without a choice
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
    // The number qzMsgBox returns, in Windows terms: 1 for OK and 2 for Cancel.
    int answer;
};

class OwnMessageBox : public testing::TestWithParam<OwnBoxCase> {};

TEST_P(OwnMessageBox, AnswersTheButtonChosen) {
    const OwnBoxCase& row = GetParam();
    // With no host services installed, qzMsgBox has to show the library's own box, which the
    // driver below can then handle.
    qz::InstallHostServices({});
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
    QString shownText;
    // The driver calls this while the box is up. What the box shows is copied into locals here and
    // compared after qzMsgBox has returned.
    vcl::ScopedModalDriver driver([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        EXPECT_NE(box, nullptr);
        shownIcon = box->icon();
        shownDefault = box->standardButton(box->defaultButton());
        shownText = box->windowTitle() + u'|' + box->text();
        if (row.click != QMessageBox::NoButton)
            box->button(row.click)->click();
        // Zero is the answer of no row. The expected number must therefore come from the button
        // clicked or, in the rows closed without a choice, from qzMsgBox itself.
        return 0;
    });
    EXPECT_EQ(qz::qzMsgBox(QStringLiteral("正文"), QStringLiteral("标题"), row.flags), row.answer);
    // Exactly one box came up. Without this check an answer given with no box at all could pass
    // for a click.
    EXPECT_EQ(driver.RunCount(), 1);
    EXPECT_EQ(shownText, QStringLiteral("标题|正文"));
    EXPECT_EQ(shownIcon, row.icon);
    EXPECT_EQ(shownDefault, row.defaultButton);
}

// Closing without a choice depends on the buttons: a box with only OK answers 1, while one that
// has Cancel answers 2. The last row has no bit for a second default, so Yes stays the default
// although No is clicked.
INSTANTIATE_TEST_SUITE_P(
    Flags, OwnMessageBox,
    testing::Values(OwnBoxCase{"ErrorOk", 16, QMessageBox::Ok, QMessageBox::Critical,
                               QMessageBox::Ok, 1},
                    OwnBoxCase{"WarningClosed", 48, QMessageBox::NoButton, QMessageBox::Warning,
                               QMessageBox::Ok, 1},
                    OwnBoxCase{"InformationOk", 64, QMessageBox::Ok, QMessageBox::Information,
                               QMessageBox::Ok, 1},
                    OwnBoxCase{"QuestionOkCancelChoosesOk", 289, QMessageBox::Ok,
                               QMessageBox::Question, QMessageBox::Cancel, 1},
                    OwnBoxCase{"QuestionOkCancelChoosesCancel", 289, QMessageBox::Cancel,
                               QMessageBox::Question, QMessageBox::Cancel, 2},
                    OwnBoxCase{"QuestionOkCancelClosed", 289, QMessageBox::NoButton,
                               QMessageBox::Question, QMessageBox::Cancel, 2},
                    OwnBoxCase{"YesNoChoosesNo", qz::MB_YESNO | qz::MB_ICONQUESTION,
                               QMessageBox::No, QMessageBox::Question, QMessageBox::Yes, qz::IDNO}),
    qztest::ParamName());

TEST(Iif, GivesTheSecondOrThirdArgument) {
    EXPECT_EQ(qz::IIF(true, 1, 2), 1);
    EXPECT_EQ(qz::IIF(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
}

// Two shows need two closes: after the first close the notice is still up, and the second takes it
// down.
TEST(WaitForm, TheHostLibrarysOwnNoticeNestsAndShowsABusyCursor) {
    qz::InstallHostServices({});
    qz::ShowWaitForm();
    qz::ShowWaitForm(QStringLiteral("正在导出"));
    EXPECT_TRUE(qz::IsWaitFormShown());
    // Must hold before the next line reads the cursor's shape through the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    qz::CloseWaitForm();
    EXPECT_TRUE(qz::IsWaitFormShown());
    qz::CloseWaitForm();
    EXPECT_FALSE(qz::IsWaitFormShown());
    // Qt keeps override cursors on a stack, so a null pointer here means that neither of the two
    // shows left its cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    qz::CloseWaitForm(); // one too many does nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WaitForm, TheHostsServiceShowsItWhenInstalled) {
    qztest::FakeHost host;
    qz::ShowWaitForm();
    qz::CloseWaitForm();
    EXPECT_EQ(host.waitShown, 1);
    EXPECT_EQ(host.waitClosed, 1);
    EXPECT_FALSE(qz::IsWaitFormShown());
}

struct ButtonTextCase {
    const char* name;
    int flags;
    const char* texts; // of the buttons present, in the order Ok Cancel Yes No Abort Retry Ignore
    // GoogleTest finds this by argument lookup and prints the row's name in a failure; without it
    // the struct would appear as raw bytes.
    friend void PrintTo(const ButtonTextCase& row, std::ostream* out) { *out << row.name; }
};

class OwnMessageBoxButtons : public testing::TestWithParam<ButtonTextCase> {};

// The host library's own box words its buttons as the module's screens do, beside Chinese text.
TEST_P(OwnMessageBoxButtons, SayTheirChoiceInChinese) {
    qz::InstallHostServices({});
    QStringList texts;
    vcl::ScopedModalDriver driver([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        EXPECT_NE(box, nullptr);
        // The buttons are asked for in a fixed order, so the text does not depend on how the
        // platform lays them out. That is why the YesNoCancel row reads 取消|是|否, with Cancel first.
        for (const QMessageBox::StandardButton button :
             {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No,
              QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore})
            if (const QAbstractButton* shown = box->button(button))
                texts << shown->text();
        // A button outside the seven asked for would be missing from the texts, and the two counts
        // would then differ.
        EXPECT_EQ(texts.size(), box->buttons().size());
        return 0;
    });
    qz::qzMsgBox(QStringLiteral("正文"), QStringLiteral("标题"), GetParam().flags);
    EXPECT_EQ(texts.join(u'|'), QString::fromUtf8(GetParam().texts));
}

INSTANTIATE_TEST_SUITE_P(
    ButtonSets, OwnMessageBoxButtons,
    testing::Values(ButtonTextCase{"Ok", qz::MB_ICONHAND, "确定"},
                    ButtonTextCase{"OkCancel", 289, "确定|取消"},
                    ButtonTextCase{"AbortRetryIgnore", qz::MB_ABORTRETRYIGNORE, "中止|重试|忽略"},
                    ButtonTextCase{"YesNoCancel", qz::MB_YESNOCANCEL, "取消|是|否"},
                    ButtonTextCase{"YesNo", qz::MB_YESNO, "是|否"},
                    ButtonTextCase{"RetryCancel", qz::MB_RETRYCANCEL, "取消|重试"}),
    qztest::ParamName());

} // namespace
