// Anchors as a dialog's foot uses them: buttons that keep to the right edge of a panel that
// grows with its form.

#include "ui/Properties.h"
#include "ui/TPanel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TEdit.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct AnchorCase {
    const char* name;
    int anchors;
    QRect after; // the control at 222, 8, 85 x 25 once the panel grew from 429 x 41 to 632 x 61
};

class Anchoring : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchoring, KeepsTheDistanceToTheAnchoredEdges) {
    vcl::TPanel foot;
    foot.resize(429, 41);
    auto* button = new vcl::TBitBtn(&foot);
    button->setGeometry(222, 8, 85, 25);
    ASSERT_TRUE(vcl::SetPropValue(button, QStringLiteral("Anchors"), GetParam().anchors));
    EXPECT_EQ(vcl::GetPropValue(button, QStringLiteral("Anchors")), QVariant(GetParam().anchors));

    foot.resize(632, 61);
    foot.show(); // a hidden panel's resize reaches its controls when it is shown
    EXPECT_EQ(button->geometry(), GetParam().after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Anchoring, ::testing::Values(
    AnchorCase{"LeftTopStays",        vcl::akLeft | vcl::akTop,                 QRect(222, 8, 85, 25)},
    AnchorCase{"TopRightMovesRight",  vcl::akTop | vcl::akRight,                QRect(425, 8, 85, 25)},
    AnchorCase{"LeftRightStretches",  vcl::akLeft | vcl::akTop | vcl::akRight,  QRect(222, 8, 288, 25)},
    AnchorCase{"BottomRightMovesBoth", vcl::akRight | vcl::akBottom,            QRect(425, 28, 85, 25)},
    AnchorCase{"AllFourStretchBoth",  vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom,
                                                                                QRect(222, 8, 288, 45)}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(Anchors, WhatTheProgramMovesStaysWhereItWasPut) {
    vcl::TPanel foot;
    foot.resize(429, 41);
    foot.show();
    auto* edit = new vcl::TEdit(&foot);
    edit->setGeometry(10, 8, 100, 25);
    edit->SetAnchors(vcl::akTop | vcl::akRight);
    foot.resize(529, 41);
    EXPECT_EQ(edit->Left(), 110);
    edit->SetLeft(200);
    foot.resize(429, 41);
    EXPECT_EQ(edit->Left(), 100) << "the program's place, moved with the right edge";
    EXPECT_EQ(vcl::ControlAnchors(&foot), vcl::akLeft | vcl::akTop);
}

} // namespace
