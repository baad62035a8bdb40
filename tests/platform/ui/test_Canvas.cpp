// The canvas, painted into an image and read back: fills, text placement, colour, style and
// word wrap, and the check box in its four states.

#include "ParamName.h"
#include "ui/TCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Serves both as the fill of a fresh image and as the test for ink, so anything drawn in pure
// white counts as not drawn.
constexpr QRgb kBackground = qRgb(255, 255, 255);

// A white image, painted through a canvas with text anti-aliasing off, so that every pixel of
// a glyph is the font colour exactly.
QImage paint(const std::function<void(vcl::TCanvas&)>& draw, QSize size = QSize(200, 60)) {
    // This format has opaque pixels, so what pixel() returns can be compared directly with qRgb
    // values, whose alpha is 255.
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    vcl::TCanvas canvas(&painter);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text the same height whatever the screen resolution, which the
    // limits on ink height in the tests rely on.
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::NoAntialias);
    // These are defaults set before the callback runs, so a test may replace colour or style and
    // keep the rest.
    canvas.Font() = vcl::TFont(font);
    canvas.Font().SetColor(vcl::clBlack);
    draw(canvas);
    return image;
}

// The smallest rectangle holding every pixel that is not the background; empty for none.
QRect ink(const QImage& image) {
    // Starts as a null rectangle. Uniting that with the first inked pixel gives exactly that
    // pixel, and without ink it stays null, which the tests query with isNull().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kBackground)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Counts the pixels in the area for which match holds. A null area, the default, stands for the
// whole image. The area must lie inside the image, as its pixels are read without a bounds check.
int count(const QImage& image, const std::function<bool(QRgb)>& match, QRect area = {}) {
    if (area.isNull())
        area = image.rect();
    int n = 0;
    // The bounds are inclusive because QRect's right and bottom name the last column and row: a
    // rectangle at 10 with width 50 ends at 59.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

TEST(Canvas, FillRectPaintsExactlyTheRectangleInTheBrushColour) {
    const QRect cell(10, 5, 50, 20);
    const QImage image = paint([&](vcl::TCanvas& canvas) {
        canvas.Brush().Color = 0x00D7EBFA; // $00BBGGRR: red FA, green EB, blue D7
        canvas.FillRect(cell);
    });
    // Equality of the two rectangles catches both a missing edge and one pixel too many: the ink
    // must span columns 10 to 59 and rows 5 to 24.
    EXPECT_EQ(ink(image), cell);
    EXPECT_EQ(image.pixel(cell.center()), qRgb(0xFA, 0xEB, 0xD7));

    const QImage none = paint([&](vcl::TCanvas& canvas) {
        // No colour means that nothing is painted, not that some default colour is used.
        canvas.Brush().Color = vcl::clNone;
        canvas.FillRect(cell);
    });
    EXPECT_TRUE(ink(none).isNull());

    const QImage system = paint([&](vcl::TCanvas& canvas) {
        // A system colour has no fixed red, green and blue parts; it must be looked up in the
        // application's palette, so the expected value is read from there too.
        canvas.Brush().Color = vcl::clHighlight;
        canvas.FillRect(cell);
    });
    EXPECT_EQ(system.pixel(cell.center()),
              QApplication::palette().color(QPalette::Highlight).rgb());
}

namespace {

// One alignment with its own idea of where the ink belongs. The check is a plain function pointer,
// so the lambdas in the table cannot capture and get both rectangles as arguments.
struct PlacementRow {
    const char* name;
    vcl::TAlignment alignment;
    /// Where the ink must lie in the cell, as a check of the ink box against the cell.
    bool (*placed)(const QRect& inkBox, const QRect& cell);
};

class TextPlacement : public ::testing::TestWithParam<PlacementRow> {};

} // namespace

TEST_P(TextPlacement, SingleLineTextIsPlacedByTheAlignmentAndCentredVertically) {
    const QRect cell(20, 10, 160, 40);
    const QImage image = paint([&](vcl::TCanvas& canvas) {
        canvas.TextRect(cell, QStringLiteral("1,250.00"), GetParam().alignment, false);
    });
    const QRect box = ink(image);
    // Without ink the checks below would be judging an empty rectangle, so the test stops here.
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(cell.contains(box));
    EXPECT_TRUE(GetParam().placed(box, cell)) << "ink " << box.left() << ".." << box.right();
    // The cell's centre row is (10 + 49) / 2 = 29, so the ink may be centred on rows 26 to 32. The
    // slack is needed because the ink of digits and a comma does not fill the line's height
    // evenly.
    EXPECT_LE(std::abs(box.center().y() - cell.center().y()), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, TextPlacement,
    ::testing::Values(PlacementRow{"Left", vcl::taLeftJustify,
                                   [](const QRect& box, const QRect& cell) {
                                       // In this cell the ink must start between columns 20 and 23
                                       // and end before the centre column, 99.
                                       return box.left() - cell.left() <= 3 &&
                                              box.right() < cell.center().x();
                                   }},
                      PlacementRow{"Right", vcl::taRightJustify,
                                   [](const QRect& box, const QRect& cell) {
                                       // The mirror image: the ink ends at column 176 or later, as
                                       // the cell's last column is 179, and starts to the right of
                                       // column 99.
                                       return cell.right() - box.right() <= 3 &&
                                              box.left() > cell.center().x();
                                   }},
                      PlacementRow{"Centre", vcl::taCenter,
                                   [](const QRect& box, const QRect& cell) {
                                       // The middle of the ink must fall on columns 97 to 101. The
                                       // second condition, a start at column 41 or later, rules
                                       // out text wide enough to look centred under any alignment.
                                       return std::abs(box.center().x() - cell.center().x()) <= 2 &&
                                              box.left() - cell.left() > 20;
                                   }}),
    qztest::ParamName());

TEST(Canvas, TextTakesTheFontColourAndStyle) {
    const QRect cell(0, 0, 200, 60);
    // Paints a new image on each call, so the red and the bold drawing differ in style alone and
    // their ink can be compared.
    const auto draw = [&](vcl::TColor colour, vcl::TFontStyles style) {
        return paint([&](vcl::TCanvas& canvas) {
            canvas.Font().SetColor(colour);
            canvas.Font().SetStyle(style);
            canvas.TextRect(cell, QStringLiteral("Fund 0001"), vcl::taLeftJustify, false);
        });
    };
    const QImage red = draw(vcl::clRed, {});
    const int redInk = count(red, [](QRgb p) { return p != kBackground; });
    EXPECT_GT(redInk, 0);
    // With anti-aliasing off no edge pixel is blended, so the count of pure red pixels must equal
    // the count of all ink.
    EXPECT_EQ(count(red, [](QRgb p) { return p == qRgb(255, 0, 0); }), redInk);

    const QImage bold = draw(vcl::clRed, vcl::fsBold);
    // Bold strokes must add more than a quarter to the ink: 400 plain pixels would call for over
    // 500.
    EXPECT_GT(count(bold, [](QRgb p) { return p != kBackground; }), redInk * 5 / 4);
}

// The same text is drawn twice into a cell 90 pixels wide, too narrow for it in one line. The
// height of the ink tells the cases apart: at least 30 rows when wrapped, at most 17 in one line.
// The limit on the top row shows that wrapped text starts at the top instead of being centred.
TEST(Canvas, WordWrapBreaksIntoLinesFromTheTopAndOneLineIsCutAtTheEdge) {
    const QRect cell(10, 0, 90, 60);
    const QString text = QStringLiteral("per unit performance fee records");
    const QImage wrapped =
        paint([&](vcl::TCanvas& canvas) { canvas.TextRect(cell, text, vcl::taLeftJustify, true); });
    const QRect wrappedInk = ink(wrapped);
    EXPECT_TRUE(cell.contains(wrappedInk));
    EXPECT_GE(wrappedInk.height(), 30); // at least two lines of a 14-pixel font
    EXPECT_LE(wrappedInk.top(), 6);

    const QImage single = paint(
        [&](vcl::TCanvas& canvas) { canvas.TextRect(cell, text, vcl::taLeftJustify, false); });
    const QRect singleInk = ink(single);
    EXPECT_LE(singleInk.height(), 17);
    EXPECT_TRUE(cell.contains(singleInk)); // cut off at the right edge, not drawn beyond
    // The cell's last column is 99, so the ink must reach at least column 91. The slack of 8
    // allows for the cut falling in a gap between letters.
    EXPECT_GE(singleInk.right(), cell.right() - 8);
}

TEST(Canvas, CheckBoxShowsItsFourStatesApartWithinItsBox) {
    const QRect box(20, 20, 13, 13);
    const auto draw = [&](bool checked, bool enabled) {
        return paint([&](vcl::TCanvas& canvas) { canvas.DrawCheckBox(box, checked, enabled); });
    };
    // The order matters to the comparisons below: 0 is ticked, 1 is empty, 2 is ticked but
    // disabled, 3 is empty and disabled.
    const QImage states[] = {draw(true, true), draw(false, true), draw(true, false),
                             draw(false, false)};
    for (const QImage& image : states) {
        EXPECT_FALSE(ink(image).isNull());
        // One pixel of overhang is allowed on each side, so the ink of the 13-pixel box may span
        // columns and rows 19 to 33.
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink(image)));
    }
    // Compares the six different pairs, so no two states may give the same image.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(states[i], states[j]) << "states " << i << " and " << j;

    // The tick: the middle of a ticked box is darker than that of an empty one.
    const QRect middle = box.adjusted(4, 4, -4, -4);
    const auto dark = [](QRgb p) {
        return qGray(p) < 128;
    };
    EXPECT_GT(count(states[0], dark, middle), count(states[1], dark, middle));
    // Greyed: the tick of a disabled box is lighter than that of an enabled one.
    EXPECT_GT(count(states[0], dark, middle), count(states[2], dark, middle));
}

// Height and size exclude each other: setting one makes the other read -1. A height of -13 becomes
// a pixel size of 13 in the QFont while Height() still answers the negative value.
TEST(Font, KeepsHeightSizeColourAndStyle) {
    vcl::TFont font;
    font.SetName(QStringLiteral("Noto Sans CJK SC"));
    font.SetHeight(-13);
    font.SetColor(vcl::clRed);
    font.SetStyle(vcl::fsBold | vcl::fsUnderline);
    EXPECT_EQ(font.Height(), -13);
    EXPECT_EQ(font.Size(), -1);
    const QFont qfont = font.ToQFont();
    EXPECT_EQ(qfont.pixelSize(), 13);
    EXPECT_TRUE(qfont.bold());
    EXPECT_TRUE(qfont.underline());
    EXPECT_FALSE(qfont.italic());
    EXPECT_EQ(font.Color(), vcl::clRed);

    // Styles are flags, so masking out bold leaves the underline flag alone.
    font.SetStyle(font.Style() & ~vcl::TFontStyles(vcl::fsBold));
    EXPECT_FALSE(font.ToQFont().bold());
    // The later call wins: the height set above is given up and now reads -1.
    font.SetSize(9);
    EXPECT_EQ(font.Size(), 9);
    EXPECT_EQ(font.Height(), -1);
}
