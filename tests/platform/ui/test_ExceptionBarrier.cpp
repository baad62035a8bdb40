// The exception barrier: a handler that raises, wherever Qt called it from, ends at the
// application object (one report, the application goes on) and leaves no busy cursor behind.

#include "ParamName.h"
#include "ui/ExceptionBarrier.h"
#include "ui/Messages.h"
#include "ui/ModalDriver.h"
#include "ui/TAction.h"
#include "ui/TActionList.h"
#include "ui/TApplication.h"
#include "ui/TCursorGuard.h"
#include "ui/TForm.h"
#include "ui/TFrame.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr unsigned WM_FAILING = vcl::WM_USER + 7;

// Records what reaches the application object instead of showing error boxes.
class ErrorLog {
public:
    // Takes the place of the application's handler for the life of this object. The handler
    // captures this, so the log must not be copied or moved, and the destructor has to remove it.
    ErrorLog() {
        vcl::Application()->OnException =
            vcl::TExceptionEvent(nullptr, [this](QObject* sender, const std::exception& e) {
                // Both lists grow together, so entries with the same index belong to one report.
                // The text is copied out because the exception is only lent for the length of the
                // call.
                senders.append(sender);
                texts.append(QString::fromUtf8(e.what()));
            });
    }
    // Clears the handler and does not bring back an earlier one, so two logs must not be alive at
    // once.
    ~ErrorLog() { vcl::Application()->OnException.clear(); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    QList<QObject*> senders;
    QStringList texts;
};

// A shown form with one frame whose action list holds `acRefresh` (F5), and a focusable
// control in the frame, as a list frame sits on a window.
class FormWithAction {
public:
    // The member initialisers have already created the objects; the body connects them. The window
    // is activated and the control focused because a key press reaches the shortcut through the
    // focused control of an active window.
    FormWithAction() {
        frame->setParent(&form);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(frame);
        control->setParent(frame);
        control->setFocusPolicy(Qt::StrongFocus);
        acRefresh->SetActionList(list);
        acRefresh->SetShortCut(QKeySequence(Qt::Key_F5));
        form.show();
        form.activateWindow();
        control->setFocus();
    }

    // Must stay the first member: members are initialised in the order of their declaration, and
    // the frame below is built with the address of this form. The list and the action in turn need
    // the frame.
    vcl::TForm form;
    vcl::TFrame* frame = new vcl::TFrame(&form);
    QWidget* control = new QWidget;
    vcl::TActionList* list = new vcl::TActionList(frame);
    vcl::TAction* acRefresh = new vcl::TAction(frame);
};

// One way in which Qt calls a handler of ours.
struct Route {
    const char* name;
    /// Installs `handler` where the route reaches it.
    void (*install)(FormWithAction& window, std::function<void()> handler);
    /// Makes Qt call it once, as the user or the event loop would.
    void (*fire)(FormWithAction& window);
    /// The sender the report names.
    QObject* (*sender)(FormWithAction& window);
};

// Runs the event loop until done answers true, checking before each pass, so it returns at once
// when there is nothing to wait for. Giving up after 100 passes is silent; the caller's own
// expectations have to notice it.
void runEvents(const std::function<bool()>& done) {
    // Bounded, so that a fault fails the test instead of hanging it.
    for (int i = 0; i < 100 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Six ways in. The shortcut and the tool button both end in the action's OnExecute, the idle step
// in its OnUpdate, and the two messages in a handler of the form. The timer is a plain Qt object,
// so its slot is wrapped by hand. The entries are plain function pointers without state, so
// whatever install leaves for fire has to hang on the window.
const Route kRoutes[] = {
    {"ShortcutKey",
     [](FormWithAction& w, std::function<void()> h) {
         // The event is bound to no object, hence the null. The handler is captured by value
         // because the parameter is gone once install returns.
         w.acRefresh->OnExecute = vcl::TNotifyEvent(nullptr, [h](QObject*) { h(); });
     },
     [](FormWithAction& w) { QTest::keyClick(w.control, Qt::Key_F5); },
     [](FormWithAction& w) -> QObject* {
         return w.acRefresh;
     }},
    {"ToolButtonClick",
     [](FormWithAction& w, std::function<void()> h) {
         w.acRefresh->OnExecute = vcl::TNotifyEvent(nullptr, [h](QObject*) { h(); });
         auto* button = new QToolButton(w.frame);
         // The name is how fire finds the button again, since the two functions share nothing but
         // the window.
         button->setObjectName(QStringLiteral("btnRefresh"));
         button->setDefaultAction(w.acRefresh);
         button->show();
     },
     [](FormWithAction& w) {
         QTest::mouseClick(w.frame->findChild<QToolButton*>(QStringLiteral("btnRefresh")),
                           Qt::LeftButton);
     },
     [](FormWithAction& w) -> QObject* {
         return w.acRefresh;
     }},
    {"IdleStep",
     [](FormWithAction& w, std::function<void()> h) {
         w.acRefresh->OnUpdate = vcl::TNotifyEvent(nullptr, [h](QObject*) { h(); });
     },
     [](FormWithAction&) { vcl::Application()->Idle(); },
     [](FormWithAction& w) -> QObject* {
         return w.acRefresh;
     }},
    {"PostedMessage",
     [](FormWithAction& w, std::function<void()> h) {
         vcl::OnMessage(&w.form, WM_FAILING, [h](vcl::TMessage&) { h(); });
     },
     [](FormWithAction& w) {
         // Posting merely queues the message; the handler runs in the processEvents call that
         // follows. The sent message in the next route needs no event loop.
         vcl::PostMessage(&w.form, WM_FAILING);
         QCoreApplication::processEvents();
     },
     [](FormWithAction& w) -> QObject* {
         return &w.form;
     }},
    {"SentMessage",
     [](FormWithAction& w, std::function<void()> h) {
         vcl::OnMessage(&w.form, WM_FAILING, [h](vcl::TMessage&) { h(); });
     },
     [](FormWithAction& w) { vcl::SendMessage(&w.form, WM_FAILING); },
     [](FormWithAction& w) -> QObject* {
         return &w.form;
     }},
    {"Timer",
     [](FormWithAction& w, std::function<void()> h) {
         auto* timer = new QTimer(&w.form);
         timer->setObjectName(QStringLiteral("tmFailing"));
         timer->setSingleShot(true);
         timer->setInterval(0);
         // The timer is passed as the sender, so the report names the timer and not the form that
         // serves as the context of the connection.
         QObject::connect(timer, &QTimer::timeout, &w.form, vcl::GuardedSlot(timer, h));
     },
     [](FormWithAction& w) {
         auto* timer = w.form.findChild<QTimer*>(QStringLiteral("tmFailing"));
         timer->start();
         // A single-shot timer turns inactive as it fires, so this waits for exactly one timeout.
         // Starting it again makes the route usable a second time.
         runEvents([timer] { return !timer->isActive(); });
     },
     [](FormWithAction& w) -> QObject* {
         return w.form.findChild<QTimer*>(QStringLiteral("tmFailing"));
     }},
};

class BarrierRoute : public ::testing::TestWithParam<Route> {};

} // namespace

TEST_P(BarrierRoute, AFailingHandlerIsReportedOnceAndTheApplicationGoesOn) {
    const Route& route = GetParam();
    FormWithAction window;
    // Activation is granted by the window system and may take a while. Without it the shortcut
    // route would send its key to an inactive window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    ErrorLog errors;
    int calls = 0;
    bool failing = true;
    // The busy cursor is already set when the handler throws, so the cursor check below shows that
    // unwinding restored it before the report was over.
    route.install(window, [&] {
        ++calls;
        const vcl::TCursorGuard busy;
        if (failing)
            throw std::runtime_error("数据集已关闭");
    });

    route.fire(window);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors.texts, QStringList{QStringLiteral("数据集已关闭")});
    ASSERT_EQ(errors.senders.size(), 1);
    // The expected sender is asked for only now, because the timer's sender exists once install
    // has run and is looked up by name.
    EXPECT_EQ(errors.senders.front(), route.sender(window));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The same way in works again, and a handler that does not fail is not reported.
    failing = false;
    route.fire(window);
    EXPECT_EQ(calls, 2);
    // The count still stands at 1 after the second, successful call, so nothing was reported twice
    // and nothing was added late.
    EXPECT_EQ(errors.texts.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Routes, BarrierRoute, ::testing::ValuesIn(kRoutes), qztest::ParamName());

TEST(ExceptionBarrier, WithoutAHandlerTheErrorTextIsShownInAnErrorBox) {
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // Stands in for the user: the dialog is handed to this callback, which reads it and answers
    // OK, so the error box does not block the test. The test relies on no OnException handler
    // being set, which is why the other tests clear theirs.
    const vcl::ScopedModalDriver driver([&](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            shownText = box->text();
            shownIcon = box->icon();
        }
        return vcl::mrOk;
    });
    QObject window;
    vcl::OnMessage(&window, WM_FAILING,
                   [](vcl::TMessage&) { throw std::runtime_error("找不到字段 L_ID"); });

    vcl::SendMessage(&window, WM_FAILING);
    EXPECT_EQ(driver.RunCount(), 1);
    EXPECT_EQ(shownText, QStringLiteral("找不到字段 L_ID"));
    EXPECT_EQ(shownIcon, QMessageBox::Critical);
}

TEST(ExceptionBarrier, WhatIsNotAStandardExceptionStillArrivesWithAText) {
    ErrorLog errors;
    // An int has no what(), yet the handler takes a std::exception, so the barrier must make up a
    // text. The test asks that it is not empty and leaves the wording open. The answer false says
    // that the work failed.
    EXPECT_FALSE(vcl::Guarded(nullptr, [] { throw 42; }));
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_FALSE(errors.texts.front().isEmpty());
}

TEST(ExceptionBarrier, AHandlerThatFailsInTurnDoesNotEscape) {
    // This handler throws while it is reporting the first error. Guarded must swallow that too and
    // still answer false. No ErrorLog is used here, so the handler is cleared by hand.
    vcl::Application()->OnException = vcl::TExceptionEvent(
        nullptr, [](QObject*, const std::exception&) { throw std::logic_error("handler"); });
    EXPECT_FALSE(vcl::Guarded(nullptr, [] { throw std::runtime_error("work"); }));
    vcl::Application()->OnException.clear();
}

TEST(ExceptionBarrier, GuardedValueAnswersTheFallbackWhenTheWorkFails) {
    ErrorLog errors;
    EXPECT_EQ(vcl::GuardedValue(nullptr, QStringLiteral("?"), [] { return QStringLiteral("A"); }),
              QStringLiteral("A"));
    // The return type is spelled out because a lambda that only throws would be taken to return
    // void, which does not fit a QString fallback. The fallback is returned and the error is still
    // reported, once.
    EXPECT_EQ(vcl::GuardedValue(nullptr, QStringLiteral("?"),
                                []() -> QString { throw std::runtime_error("no row"); }),
              QStringLiteral("?"));
    EXPECT_EQ(errors.texts, QStringList{QStringLiteral("no row")});
}

TEST(ExceptionBarrier, AFailingDialogButtonLeavesTheModalRunGoing) {
    // The real driver: a nested event loop, left only by the dialog's own result.
    ErrorLog errors;
    vcl::TForm dialog;
    auto* BBtnOK = new QPushButton(QStringLiteral("确定"), &dialog);
    int clicks = 0;
    // The first click fails before it reaches SetModalResult, so the dialog stays open; the second
    // sets the result and ends the run. The counter is raised before the throw, otherwise the
    // second click would fail as well.
    QObject::connect(BBtnOK, &QPushButton::clicked, &dialog, vcl::GuardedSlot(BBtnOK, [&](bool) {
                         if (++clicks == 1)
                             throw std::runtime_error("请输入登记日");
                         dialog.SetModalResult(vcl::mrOk);
                     }));
    dialog.OnShow = vcl::TNotifyEvent(nullptr, [&](QObject*) {
        // The clicks are queued, not made inside OnShow, so they arrive once the modal loop is
        // running. The visibility check between them proves that the failed click did not close
        // the dialog.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(BBtnOK, Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(BBtnOK, Qt::LeftButton);
        });
    });

    EXPECT_EQ(dialog.ShowModal(), vcl::mrOk);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors.texts, QStringList{QStringLiteral("请输入登记日")});
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ExceptionBarrier, AFailingShowHookDoesNotStopTheShow) {
    ErrorLog errors;
    vcl::TForm form;
    // The hook runs within show(), so an exception that escaped it would reach the caller of
    // show(). It has to end in the log, with the form as sender, while the form becomes visible
    // all the same.
    form.OnShow =
        vcl::TNotifyEvent(nullptr, [](QObject*) { throw std::runtime_error("show failed"); });
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(errors.texts, QStringList{QStringLiteral("show failed")});
    EXPECT_EQ(errors.senders, QList<QObject*>{&form});
}

TEST(ExceptionBarrier, AnUpdateThatKeepsFailingIsReportedOncePerStreak) {
    // Each idle step would otherwise bring the error box back the moment it closes.
    ErrorLog errors;
    FormWithAction window;
    bool failing = true;
    window.acRefresh->OnUpdate = vcl::TNotifyEvent(nullptr, [&failing](QObject*) {
        if (failing)
            throw std::runtime_error("数据集已关闭");
    });
    // Three failing steps in a row make one streak and therefore one report.
    vcl::Application()->Idle();
    vcl::Application()->Idle();
    vcl::Application()->Idle();
    EXPECT_EQ(errors.texts.size(), 1);

    // A step that succeeds ends the streak, so the next failure counts as new and brings the total
    // to 2, even though its text is the same.
    failing = false;
    vcl::Application()->Idle();
    failing = true;
    vcl::Application()->Idle();
    EXPECT_EQ(errors.texts.size(), 2);
}
