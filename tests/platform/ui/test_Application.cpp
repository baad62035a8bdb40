// The application object: process, main form and its MDI child, owned forms.

#include "ui/ModalDriver.h"
#include "ui/TApplication.h"
#include "ui/TComponent.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Application, NamesTheProcess) {
    vcl::TApplication* application = vcl::Application();
    ASSERT_NE(application, nullptr);
    // Repeated calls must give the same object, since the tests below set state through one call
    // and read it through another.
    EXPECT_EQ(vcl::Application(), application);
    EXPECT_EQ(application->Handle(), static_cast<int>(QCoreApplication::applicationPid()));
    EXPECT_EQ(application->ExeName(), QCoreApplication::applicationFilePath());
}

TEST(Application, ActiveMDIChildIsTheCurrentSubwindowOfTheMainForm) {
    vcl::TApplication* application = vcl::Application();
    EXPECT_EQ(application->ActiveMDIChild(), nullptr);

    QMainWindow host;
    application->SetMainForm(&host);
    EXPECT_EQ(application->ActiveMDIChild(), nullptr); // no MDI area yet

    auto* area = new QMdiArea;
    host.setCentralWidget(area);
    host.show();
    EXPECT_EQ(application->ActiveMDIChild(), nullptr); // no subwindow yet

    auto* first = new QWidget;
    QMdiSubWindow* firstWindow = area->addSubWindow(first);
    firstWindow->show();
    // A second subwindow is added so that the answer has to follow the active one, not simply the
    // last one shown. What comes back is the widget inside the subwindow, not the QMdiSubWindow
    // around it.
    area->addSubWindow(new QWidget)->show();
    area->setActiveSubWindow(firstWindow);
    EXPECT_EQ(application->ActiveMDIChild(), first);

    // The application object is shared by all tests, so it is detached from `host`, which lives on
    // the stack.
    application->SetMainForm(nullptr);
    EXPECT_EQ(application->ActiveMDIChild(), nullptr);
}

TEST(Application, MainFormIsForgottenWhenDestroyed) {
    auto* form = new QWidget;
    vcl::Application()->SetMainForm(form);
    delete form;
    EXPECT_EQ(vcl::Application()->MainForm(), nullptr);
}

TEST(Application, OwnedFormsAreDestroyedWhenTheEventLoopQuits) {
    QPointer<QWidget> form = new QWidget;
    // Ownership here is separate from Qt's parent link: the form stays a top-level widget without
    // a parent, yet is still destroyed with its owner's components.
    vcl::SetOwner(form, vcl::Application());
    EXPECT_EQ(form->parent(), nullptr);

    // The quit is queued so that it runs inside exec; calling it before the loop starts would have
    // no effect and exec would not return.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(vcl::Components(vcl::Application()).isEmpty());
}

// An error that reaches the application object with no handler installed is shown in a box
// whose one button is worded as the host's boxes are: no "OK" beside the Chinese error text.
TEST(Application, ShowsAnUnhandledErrorInABoxWithAChineseButton) {
    QStringList shown;
    // The driver answers the modal box in place of a user, who would otherwise have to close it
    // before HandleException returns.
    const vcl::ScopedModalDriver driver([&shown](QWidget* dialog) {
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        EXPECT_NE(box, nullptr);
        if (box) {
            shown << box->text();
            for (const QAbstractButton* button : box->buttons())
                shown << button->text();
        }
        return vcl::mrOk;
    });
    vcl::Application()->HandleException(
        nullptr, std::make_exception_ptr(std::runtime_error("记录已被删除")));
    // Exactly two entries, the text and one button, so an extra button or a second box would fail
    // the comparison.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("记录已被删除"), QStringLiteral("确定")}));
}
