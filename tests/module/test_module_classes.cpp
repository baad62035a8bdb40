// The module's window and list frame as its entry points make them.

#include "HostServices.h"
#include "QtPrinters.h"
#include "module/qzTOVRIN_PLUS.h"
#include "records/QzTOVRIN_PLUSFrm.h"
#include "records/QzTOVRIN_PLUS_List.h"
#include "ui/TApplication.h"
#include "ui/TComponent.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Leaves the parameter text as it is. The first test below compares its address and never needs
// its answer.
bool acceptEverything(void*, QString&) {
    return true;
}

TEST(ModuleClasses, TheListFrameKeepsItsParameterFunctionAndContext) {
    QWidget owner;
    int context = 0;
    // The cast gives null for any other class, which the assertion catches before the frame is
    // used. Function and context are compared by address.
    auto* frame = qobject_cast<tovrin::TFramTOVRIN_PLUS_List*>(
        SHOW_TOVRIN_PLUS_LIST(&owner, 1, &acceptEverything, &context));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ParamProc(), &acceptEverything);
    EXPECT_EQ(frame->ParamContext(), &context);
    EXPECT_EQ(vcl::Owner(frame), &owner);
}

TEST(ModuleClasses, TheWindowBelongsToTheApplicationWithReviewOff) {
    QWidget* made = SHOW_TOVRIN_PLUS(u"", 0, nullptr);
    auto* window = qobject_cast<tovrin::TFrmTOVRIN_PLUS*>(made);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(vcl::Owner(window), vcl::Application());
    EXPECT_FALSE(window->IsVerifyEnabled());
    // The application is the owner and outlives the test, so the window is deleted here.
    delete window;
}

TEST(ModuleClasses, TheHostMayStartTheWindowWithReviewOn) {
    qz::HostServices services;
    QString askedFor;
    // The lambda refers to local variables, so the services must be replaced before this test
    // returns. Its answer of 1 is what turns review on.
    services.reviewMode = [&](const QString& module) {
        askedFor = module;
        return 1;
    };
    qz::InstallHostServices(services);
    std::unique_ptr<QWidget> window(SHOW_TOVRIN_PLUS(u"", 0, nullptr));
    qz::InstallHostServices({});
    EXPECT_TRUE(window->property("IsVerifyEnabled").toBool());
    EXPECT_EQ(askedFor, QStringLiteral("TOVRIN_PLUS"));
}

} // namespace
