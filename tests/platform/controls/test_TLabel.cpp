// Labels as dialogs use them: sized to their caption, or kept as a coloured line.

#include "ui/Properties.h"
#include "ui/controls/TLabel.h"

#include <gtest/gtest.h>

namespace {

using vcl::TLabel;

// The font is changed through its own property, not through the label, so the label has to notice
// the change and resize itself.
TEST(TLabel, AutoSizeFollowsCaptionAndFont) {
    TLabel label;
    label.SetCaption(QStringLiteral("＊业绩报酬份额"));
    EXPECT_EQ(label.size(), label.sizeHint());
    const int plainWidth = label.width();

    ASSERT_TRUE(vcl::SetPropValue(label.Font(), QStringLiteral("Height"), -24));
    EXPECT_GT(label.width(), plainWidth) << "a larger font widens an auto-sized label";
    EXPECT_EQ(label.size(), label.sizeHint());
}

TEST(TLabel, WithoutAutoSizeALabelWithAColourIsALine) {
    QWidget head;
    auto* line = new TLabel(&head);
    line->SetAutoSize(false);
    // The one-pixel height lasts only because auto-sizing was switched off before; otherwise the
    // caption and font would decide the size.
    line->setGeometry(0, 24, 429, 1);
    line->SetColor(vcl::clMedGray);
    line->SetCaption(QString());
    EXPECT_EQ(line->size(), QSize(429, 1));
    EXPECT_TRUE(line->autoFillBackground());
    EXPECT_EQ(line->palette().color(QPalette::Window), vcl::ToQColor(vcl::clMedGray));

    // Transparent wins over the colour set earlier, which is no longer filled in.
    ASSERT_TRUE(vcl::SetPropValue(line, QStringLiteral("Transparent"), true));
    EXPECT_FALSE(line->autoFillBackground()) << "a transparent label shows its parent";
}

TEST(TLabel, AlignmentPlacesTheCaptionInItsWidth) {
    TLabel label;
    ASSERT_TRUE(vcl::SetPropValue(&label, QStringLiteral("Alignment"), vcl::taRightJustify));
    // alignment() is a set of flags that can also hold a vertical part, so the horizontal one is
    // tested by mask.
    EXPECT_TRUE(label.alignment() & Qt::AlignRight);
    label.SetAlignment(vcl::taCenter);
    EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
}

} // namespace
