/*
 * Checks the conversion between integer colour values, which keep red in the low byte, and Qt's
 * QColor, in both directions. System colours are looked up in the application's palette, so the
 * tests run on a fixture that installs a known one and restores the old one. A table of named
 * cases drives ToQColor; separate tests cover the way back, the resolving of system colours to
 * plain ones, and a palette changed while the program runs. A QGuiApplication is needed for the
 * palette to take effect.
 */
#include "ui/TColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>
#include <ostream>

namespace {

/// Installs a palette whose every role used here has a colour of its own, so that a system
/// colour mapped to the wrong role shows, and puts the application's palette back afterwards.
class TColorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old palette has to be read before the new one is set, or TearDown would restore the
        // test's own.
        m_saved = QGuiApplication::palette();
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Base, QColor(0x010203));
        palette.setColor(QPalette::Active, QPalette::Text, QColor(0x040506));
        palette.setColor(QPalette::Active, QPalette::Button, QColor(0x070809));
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x0A0B0C));
        palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0x0D0E0F));
        // The only role set in the Disabled group. Grey text must come from here; a look-up in the
        // Active group would give 0x040506 instead.
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x101112));
        palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(0x131415));
        palette.setColor(QPalette::Active, QPalette::ToolTipText, QColor(0x161718));
        palette.setColor(QPalette::Active, QPalette::Dark, QColor(0x191A1B));
        palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(0x1C1D1E));
        QGuiApplication::setPalette(palette);
    }
    // Also undoes the palette that a test installs itself, so later tests don't inherit it.
    void TearDown() override { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

struct ToQColorCase {
    const char* name;
    vcl::TColor value;
    QColor expected;
};

// GoogleTest prints a parameter with this operator, so a failure shows the case's name and not the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ToQColorCase& c) {
    return out << c.name;
}

class ToQColorTest : public TColorTest, public ::testing::WithParamInterface<ToQColorCase> {};

TEST_P(ToQColorTest, Converts) {
    const auto& c = GetParam();
    // For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33. A plain colour ignores its
    // top byte, but a system colour with an unknown index or stray bits gives an invalid QColor.
    const QColor color = vcl::ToQColor(c.value);
    // Validity is compared on its own because an invalid QColor has the same rgba value as opaque
    // black.
    EXPECT_EQ(color.isValid(), c.expected.isValid());
    EXPECT_EQ(color.rgba(), c.expected.rgba()) << qPrintable(color.name(QColor::HexArgb));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ToQColorTest, ::testing::Values(
    ToQColorCase{"RedIsTheLowByte",        vcl::clRed,          QColor(255, 0, 0)},
    ToQColorCase{"BlueIsTheThirdByte",     vcl::clBlue,         QColor(0, 0, 255)},
    ToQColorCase{"Maroon",                 vcl::clMaroon,       QColor(128, 0, 0)},
    ToQColorCase{"Navy",                   vcl::clNavy,         QColor(0, 0, 128)},
    ToQColorCase{"MedGray",                vcl::clMedGray,      QColor(160, 160, 164)},
    ToQColorCase{"Mixed",                  0x00336699,          QColor(0x99, 0x66, 0x33)},
    ToQColorCase{"TopByteIgnored",         0x02336699,          QColor(0x99, 0x66, 0x33)},
    ToQColorCase{"Window",                 vcl::clWindow,       QColor(0x010203)},
    ToQColorCase{"WindowText",             vcl::clWindowText,   QColor(0x040506)},
    ToQColorCase{"BtnFace",                vcl::clBtnFace,      QColor(0x070809)},
    ToQColorCase{"Highlight",              vcl::clHighlight,    QColor(0x0A0B0C)},
    ToQColorCase{"HighlightText",          vcl::clHighlightText, QColor(0x0D0E0F)},
    ToQColorCase{"GrayTextIsDisabledText", vcl::clGrayText,     QColor(0x101112)},
    ToQColorCase{"InfoBk",                 vcl::clInfoBk,       QColor(0x131415)},
    ToQColorCase{"InfoText",               vcl::clInfoText,     QColor(0x161718)},
    ToQColorCase{"AppWorkSpace",           vcl::clAppWorkSpace, QColor(0x191A1B)},
    ToQColorCase{"BtnText",                vcl::clBtnText,      QColor(0x1C1D1E)},
    ToQColorCase{"NoneIsTransparent",      vcl::clNone,         QColor(Qt::transparent)},
    ToQColorCase{"DefaultIsInvalid",       vcl::clDefault,      QColor()},
    ToQColorCase{"UnusedSystemIndex",      vcl::clSystemColor | 25, QColor()},
    ToQColorCase{"SystemIndexOutOfRange",  vcl::clSystemColor | 0xFF, QColor()},
    ToQColorCase{"SystemWithStrayBits",    vcl::clSystemColor | 0x10005, QColor()}),
    [](const ::testing::TestParamInfo<ToQColorCase>& c) { return std::string(c.param.name); });
// clang-format on

TEST_F(TColorTest, FromQColorIsTheReverse) {
    EXPECT_EQ(vcl::FromQColor(QColor(255, 0, 0)), vcl::clRed);
    EXPECT_EQ(vcl::FromQColor(QColor(160, 160, 164)), vcl::clMedGray);
    // Red 0x99 goes to the low byte and blue 0x33 to the third; the alpha of 128 leaves no trace.
    EXPECT_EQ(vcl::FromQColor(QColor(0x99, 0x66, 0x33, 128)), 0x00336699) << "alpha dropped";
    // Full transparency is the exception to dropping alpha: it maps to a value of its own.
    EXPECT_EQ(vcl::FromQColor(QColor(Qt::transparent)), vcl::clNone);
    EXPECT_EQ(vcl::FromQColor(QColor()), vcl::clDefault);
    // Round trip over plain colours and the two special values. System colours are not in the
    // list, because ToQColor replaces them with a palette colour from which the index can't be
    // recovered.
    for (const vcl::TColor plain :
         {vcl::clBlack, vcl::clMaroon, vcl::clGreen, vcl::clNavy, vcl::clGray, vcl::clSilver,
          vcl::clRed, vcl::clLime, vcl::clBlue, vcl::clYellow, vcl::clFuchsia, vcl::clAqua,
          vcl::clWhite, vcl::clMedGray, vcl::clNone, vcl::clDefault})
        EXPECT_EQ(vcl::FromQColor(vcl::ToQColor(plain)), plain) << std::hex << plain;
}

TEST_F(TColorTest, ColorToRGBResolvesOnlySystemColours) {
    // The palette's 0x010203 is red 1, green 2, blue 3; with red in the low byte that becomes
    // 0x030201.
    EXPECT_EQ(vcl::ColorToRGB(vcl::clWindow), 0x030201);
    EXPECT_EQ(vcl::ColorToRGB(vcl::clGrayText), 0x121110);
    EXPECT_EQ(vcl::ColorToRGB(vcl::clRed), vcl::clRed);
    EXPECT_EQ(vcl::ColorToRGB(vcl::clNone), vcl::clNone);
    // Index 25 has no palette role. ToQColor answers it with an invalid colour, while this
    // function, which returns a number, falls back to black.
    EXPECT_EQ(vcl::ColorToRGB(vcl::clSystemColor | 25), vcl::clBlack);
    EXPECT_TRUE(vcl::IsSystemColor(vcl::clBtnFace));
    EXPECT_FALSE(vcl::IsSystemColor(vcl::clWhite));
}

TEST_F(TColorTest, SystemColoursFollowPaletteChanges) {
    // Starts from a copy of the installed palette, so only the window colour differs.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0x203040));
    QGuiApplication::setPalette(palette);
    // The conversion must read the palette at each call; a table filled earlier would still give
    // 0x010203.
    EXPECT_EQ(vcl::ToQColor(vcl::clWindow), QColor(0x203040));
}

} // namespace
