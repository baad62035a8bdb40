// Forms: create and show hooks, caption, closing, the form a control sits on; frames and panels.

#include "ui/TAlign.h"
#include "ui/TComponent.h"
#include "ui/TForm.h"
#include "ui/TFrame.h"
#include "ui/TPanel.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form laid out in its constructor, as form layouts in code are, whose hooks record what
// they saw.
class LoggingForm : public vcl::TForm {
public:
    // The foot panel's height of 41 in a form 322 high is what the alignment check counts on:
    // aligned to the bottom, its top is 322 - 41 = 281.
    explicit LoggingForm(QObject* owner) : vcl::TForm(owner) {
        resize(429, 322);
        foot = new vcl::TPanel(this);
        foot->resize(10, 41);
        vcl::SetAlign(foot, vcl::alBottom);
        OnShow = vcl::TNotifyEvent(this, &LoggingForm::FormShow);
    }
    void FormShow(QObject* sender) { log.append(sender == this ? "show " : "show(?) "); }

    vcl::TPanel* foot;
    QString log;
    // No bottom-aligned top in this form can be -1, so the value shows that the create hook never
    // ran.
    int footTopAtCreate = -1;

protected:
    // The base hook runs first. The top of foot is read here and not in the test body, because the
    // test asks whether alignment is already done when the hook runs.
    void DoCreate() override {
        TForm::DoCreate();
        log.append("create ");
        footTopAtCreate = foot->y();
    }
};

} // namespace

TEST(Form, CreateHookRunsOnceAfterConstructionWithControlsAligned) {
    QObject owner;
    auto* form = vcl::CreateForm<LoggingForm>(&owner);
    // CreateForm has already run the create hook, so this second call must not add another "create
    // " to the log.
    form->AfterConstruction();

    EXPECT_EQ(form->log, "create ");
    EXPECT_EQ(form->footTopAtCreate, 322 - 41);
    EXPECT_EQ(vcl::Owner(form), &owner);
    // The owner decides lifetime only; it does not become the Qt parent, so the form stays a
    // top-level window.
    EXPECT_EQ(form->parent(), nullptr);
}

TEST(Form, ShowHookRunsEachTimeTheFormIsShown) {
    // Built directly and not through CreateForm, so the expected log holds no "create " entry.
    LoggingForm form(nullptr);
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(form.log, "show show ");
}

TEST(Form, CloseHidesAFormThatIsNotModal) {
    vcl::TForm form;
    form.SetCaption(QStringLiteral("单位业绩报酬"));
    form.show();
    form.Close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("单位业绩报酬"));
    EXPECT_EQ(form.ModalResult(), vcl::mrNone);
}

TEST(Form, ParentFormIsTheNearestFormAroundAControl) {
    vcl::TForm form;
    auto* frame = new vcl::TFrame(&form);
    frame->setParent(&form);
    auto* panel = new vcl::TPanel(frame);
    EXPECT_EQ(vcl::GetParentForm(panel), &form);
    EXPECT_EQ(vcl::GetParentForm(&form), &form);

    QWidget plain;
    EXPECT_EQ(vcl::GetParentForm(&plain), nullptr);
    EXPECT_EQ(vcl::GetParentForm(nullptr), nullptr);
}

TEST(Frame, DiesWithItsOwnerWhereverItIsPlaced) {
    QWidget placement;
    auto control = std::make_unique<QWidget>();
    // The QPointer turns null when the frame is deleted, which lets the test see the deletion
    // without touching the dead object.
    QPointer<vcl::TFrame> frame = new vcl::TFrame(control.get());
    EXPECT_EQ(frame->parent(), nullptr);
    frame->setParent(&placement);

    // Deleting the owner must delete the frame although its Qt parent is placement, and placement
    // must drop it from its children, or it would delete the frame again.
    control.reset();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(placement.children().isEmpty());
}
