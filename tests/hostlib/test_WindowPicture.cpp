// The picture of a window as the screen shows it: its client area under a drawn title bar that
// holds its caption, since a grab alone loses the caption the window manager draws.

#include "ParamName.h"
#include "WindowPicture.h"

#include <QDialog>
#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr int kFrame = 1;

/// How many pixels of the title bar, left of its close box, are not the bar's own colour: the
/// caption's text.
int captionPixels(const QImage& picture, const QWidget& window) {
    const QRgb bar = window.palette().color(QPalette::Highlight).rgb();
    const int height = qz::TitleBarHeight(window);
    int found = 0;
    for (int y = kFrame; y < kFrame + height; ++y)
        for (int x = kFrame; x < picture.width() - height - kFrame; ++x)
            found += picture.pixel(x, y) != bar;
    return found;
}

struct CaptionCase {
    const char* name;
    const char* caption;
    bool drawn;
    friend void PrintTo(const CaptionCase& row, std::ostream* out) { *out << row.name; }
};

class WindowPicture : public testing::TestWithParam<CaptionCase> {};

TEST_P(WindowPicture, PutsTheClientAreaUnderATitleBarWithTheCaption) {
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8(GetParam().caption));
    dialog.setFixedSize(240, 80);
    dialog.show();
    const QImage picture = qz::WindowPicture(dialog);
    const int bar = qz::TitleBarHeight(dialog);
    ASSERT_EQ(picture.size(), QSize(240 + 2 * kFrame, 80 + bar + 2 * kFrame));
    EXPECT_EQ(picture.pixel(kFrame, kFrame), dialog.palette().color(QPalette::Highlight).rgb());
    EXPECT_EQ(picture.pixel(120, kFrame + bar + 40),
              dialog.palette().color(QPalette::Window).rgb());
    EXPECT_EQ(captionPixels(picture, dialog) > 0, GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, WindowPicture,
    testing::Values(CaptionCase{"Chinese", "批量删除", true},
                    CaptionCase{"LongerThanTheBarIsElided",
                                "单位业绩报酬－新建单位业绩报酬－新建单位业绩报酬－新建", true},
                    CaptionCase{"None", "", false}),
    qztest::ParamName());

} // namespace
