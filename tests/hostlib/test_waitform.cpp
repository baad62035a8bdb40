// The wait notice given back by scope: a handler that fails while the notice and a busy cursor
// are up, fired by a shortcut key, by the idle step or by a posted message, ends in one error
// box; the notice and the cursor are gone by then, and the application goes on. Once the
// notice is gone the window it came up over has the keyboard again.

#include "ParamName.h"
#include "Qzwaitform.h"
#include "ui/Messages.h"
#include "ui/ModalDriver.h"
#include "ui/TAction.h"
#include "ui/TActionList.h"
#include "ui/TApplication.h"
#include "ui/TCursorGuard.h"
#include "ui/TForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr unsigned WM_EXPORT = vcl::WM_USER + 12;

// A shown window with an export action on Ctrl+E and a focused control.
struct ExportWindow {
    ExportWindow() {
        control->setFocusPolicy(Qt::StrongFocus);
        actExcel->SetActionList(list);
        actExcel->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_E));
        form.resize(200, 100);
        form.show();
        form.activateWindow();
        control->setFocus();
    }
    vcl::TForm form;
    QWidget* control = new QWidget(&form);
    vcl::TActionList* list = new vcl::TActionList(&form);
    vcl::TAction* actExcel = new vcl::TAction(&form);
};

struct Route {
    const char* name;
    void (*install)(ExportWindow& window, std::function<void()> handler);
    void (*fire)(ExportWindow& window);
};

const Route kRoutes[] = {
    {"ShortcutKey",
     [](ExportWindow& w, std::function<void()> h) {
         w.actExcel->OnExecute = vcl::TNotifyEvent(nullptr, [h](QObject*) { h(); });
     },
     [](ExportWindow& w) {
         QTest::keyClick(w.control, Qt::Key_E, Qt::ControlModifier);
     }},
    {"IdleStep",
     [](ExportWindow& w, std::function<void()> h) {
         w.actExcel->OnUpdate = vcl::TNotifyEvent(nullptr, [h](QObject*) { h(); });
     },
     [](ExportWindow&) {
         vcl::Application()->Idle();
     }},
    {"PostedMessage",
     [](ExportWindow& w, std::function<void()> h) {
         vcl::OnMessage(&w.form, WM_EXPORT, [h](vcl::TMessage&) { h(); });
     },
     [](ExportWindow& w) {
         vcl::PostMessage(&w.form, WM_EXPORT);
         QCoreApplication::processEvents();
     }},
};

class WaitNoticeUnderFailure : public ::testing::TestWithParam<Route> {};

} // namespace

TEST_P(WaitNoticeUnderFailure, IsGoneWhenTheErrorBoxShows) {
    const Route& route = GetParam();
    ExportWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    struct Seen {
        QString text;
        bool noticeShown = false;
        bool cursorSet = false;
    };
    QList<Seen> boxes;
    const vcl::ScopedModalDriver driver([&boxes](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        boxes.append({box ? box->text() : QString(), qz::IsWaitFormShown(),
                      QApplication::overrideCursor() != nullptr});
        return vcl::mrOk;
    });
    int runs = 0;
    bool failing = true;
    route.install(window, [&] {
        ++runs;
        const qz::WaitFormScope notice(QStringLiteral("正在导出"));
        const vcl::TCursorGuard busy;
        if (failing)
            throw std::runtime_error("导出失败：磁盘已满");
    });

    route.fire(window);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front().text, QStringLiteral("导出失败：磁盘已满"));
    EXPECT_FALSE(boxes.front().noticeShown);
    EXPECT_FALSE(boxes.front().cursorSet);
    EXPECT_FALSE(qz::IsWaitFormShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    failing = false;
    route.fire(window);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(qz::IsWaitFormShown());
}

INSTANTIATE_TEST_SUITE_P(Routes, WaitNoticeUnderFailure, ::testing::ValuesIn(kRoutes),
                         qztest::ParamName());

TEST(WaitNotice, GivesTheKeyboardBackToTheWindowItCameUpOver) {
    ExportWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    window.control->setFocus();
    {
        const qz::WaitFormScope notice(QStringLiteral("正在准备打印页面，请稍候…"));
        // The work runs events now and then; a window system may activate the notice then.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window.form; }));
    EXPECT_EQ(QApplication::focusWidget(), window.control);
}

TEST(WaitNotice, LeavesTheFocusWhereTheWorkPutIt) {
    ExportWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    auto* grid = new QWidget(&window.form);
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->show();
    window.control->setFocus();
    {
        const qz::WaitFormScope notice(QStringLiteral("正在查找"));
        grid->setFocus();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window.form; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST(WaitNotice, RightAfterADialogGivesTheKeyboardBackToTheWindowUnderTheDialog) {
    ExportWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    window.control->setFocus();
    vcl::TForm question;
    QTimer::singleShot(0, &question, [&question] {
        question.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&question));
        question.SetModalResult(vcl::mrOk);
    });
    ASSERT_EQ(question.ShowModal(), vcl::mrOk);
    {
        // The work the answer starts, before events ran: the question is still recorded as
        // the active window.
        const qz::WaitFormScope notice(QStringLiteral("正在删除"));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window.form; }));
    EXPECT_EQ(QApplication::focusWidget(), window.control);
}
