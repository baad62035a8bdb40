#pragma once
// TColor: the toolkit's colour values, kept as the 32-bit numbers that settings and the shared
// settings block store, and turned into QColor only when something is drawn.
//
// A value is one of:
//   $00BBGGRR          a colour given by red, green and blue (note the order: red is the low
//                      byte); the top byte is not part of the colour and is ignored;
//   $80000000 | index  a system colour: whatever the application palette says that role is now;
//   clNone             no colour at all: drawing with it paints nothing;
//   clDefault          "the control's own colour": the caller decides.

#include <QColor>
#include <QtGlobal>

namespace vcl {

using TColor = qint32;

// clang-format off
inline constexpr TColor clBlack   = 0x000000;
inline constexpr TColor clMaroon  = 0x000080;
inline constexpr TColor clGreen   = 0x008000;
inline constexpr TColor clOlive   = 0x008080;
inline constexpr TColor clNavy    = 0x800000;
inline constexpr TColor clPurple  = 0x800080;
inline constexpr TColor clTeal    = 0x808000;
inline constexpr TColor clGray    = 0x808080;
inline constexpr TColor clSilver  = 0xC0C0C0;
inline constexpr TColor clRed     = 0x0000FF;
inline constexpr TColor clLime    = 0x00FF00;
inline constexpr TColor clYellow  = 0x00FFFF;
inline constexpr TColor clBlue    = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua    = 0xFFFF00;
inline constexpr TColor clWhite   = 0xFFFFFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

inline constexpr TColor clNone    = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

/// The flag that marks a system colour; the low byte is its index.
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000U);

inline constexpr TColor clScrollBar               = clSystemColor | 0;
inline constexpr TColor clBackground              = clSystemColor | 1;
inline constexpr TColor clActiveCaption           = clSystemColor | 2;
inline constexpr TColor clInactiveCaption         = clSystemColor | 3;
inline constexpr TColor clMenu                    = clSystemColor | 4;
inline constexpr TColor clWindow                  = clSystemColor | 5;
inline constexpr TColor clWindowFrame             = clSystemColor | 6;
inline constexpr TColor clMenuText                = clSystemColor | 7;
inline constexpr TColor clWindowText              = clSystemColor | 8;
inline constexpr TColor clCaptionText             = clSystemColor | 9;
inline constexpr TColor clActiveBorder            = clSystemColor | 10;
inline constexpr TColor clInactiveBorder          = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace            = clSystemColor | 12;
inline constexpr TColor clHighlight               = clSystemColor | 13;
inline constexpr TColor clHighlightText           = clSystemColor | 14;
inline constexpr TColor clBtnFace                 = clSystemColor | 15;
inline constexpr TColor clBtnShadow               = clSystemColor | 16;
inline constexpr TColor clGrayText                = clSystemColor | 17;
inline constexpr TColor clBtnText                 = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText     = clSystemColor | 19;
inline constexpr TColor clBtnHighlight            = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow              = clSystemColor | 21;
inline constexpr TColor cl3DLight                 = clSystemColor | 22;
inline constexpr TColor clInfoText                = clSystemColor | 23;
inline constexpr TColor clInfoBk                  = clSystemColor | 24;
inline constexpr TColor clHotLight                = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption   = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight           = clSystemColor | 29;
inline constexpr TColor clMenuBar                 = clSystemColor | 30;
// clang-format on

/// Whether `color` names a system colour rather than giving its red, green and blue.
constexpr bool IsSystemColor(TColor color) {
    return (color & clSystemColor) != 0;
}

/// The colour to draw with: red, green and blue as given (alpha opaque); a system colour from
/// the application palette now (grey text is the palette's disabled text); Qt::transparent for
/// clNone; an invalid QColor for clDefault and for system indexes that name no colour, so that
/// the caller falls back to its own.
QColor ToQColor(TColor color);
/// The value for a QColor's red, green and blue (alpha dropped); clNone for a fully transparent
/// colour and clDefault for an invalid one, the reverse of ToQColor.
TColor FromQColor(const QColor& color);
/// A system colour resolved to its red, green and blue now ($00BBGGRR); every other value
/// unchanged. An unknown system index gives clBlack.
TColor ColorToRGB(TColor color);

} // namespace vcl
