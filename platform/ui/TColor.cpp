#include "TColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <optional>

namespace vcl {

namespace {

struct PaletteColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

/// The palette entry that plays each system colour's part, by index. Window parts Qt does not
/// draw itself (captions, borders, the desktop) take the role closest in look and meaning.
constexpr std::array<std::optional<PaletteColor>, 31> kSystemColors = {{
    PaletteColor{QPalette::Active, QPalette::Button},          // scroll bar
    PaletteColor{QPalette::Active, QPalette::Dark},            // desktop background
    PaletteColor{QPalette::Active, QPalette::Highlight},       // active caption
    PaletteColor{QPalette::Inactive, QPalette::Mid},           // inactive caption
    PaletteColor{QPalette::Active, QPalette::Window},          // menu
    PaletteColor{QPalette::Active, QPalette::Base},            // window
    PaletteColor{QPalette::Active, QPalette::Shadow},          // window frame
    PaletteColor{QPalette::Active, QPalette::WindowText},      // menu text
    PaletteColor{QPalette::Active, QPalette::Text},            // window text
    PaletteColor{QPalette::Active, QPalette::HighlightedText}, // caption text
    PaletteColor{QPalette::Active, QPalette::Window},          // active border
    PaletteColor{QPalette::Inactive, QPalette::Window},        // inactive border
    PaletteColor{QPalette::Active, QPalette::Dark},            // MDI workspace
    PaletteColor{QPalette::Active, QPalette::Highlight},       // highlight
    PaletteColor{QPalette::Active, QPalette::HighlightedText}, // highlight text
    PaletteColor{QPalette::Active, QPalette::Button},          // button face
    PaletteColor{QPalette::Active, QPalette::Dark},            // button shadow
    PaletteColor{QPalette::Disabled, QPalette::Text},          // grey text
    PaletteColor{QPalette::Active, QPalette::ButtonText},      // button text
    PaletteColor{QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    PaletteColor{QPalette::Active, QPalette::Light},           // button highlight
    PaletteColor{QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    PaletteColor{QPalette::Active, QPalette::Midlight},        // 3-D light
    PaletteColor{QPalette::Active, QPalette::ToolTipText},     // tool tip text
    PaletteColor{QPalette::Active, QPalette::ToolTipBase},     // tool tip background
    std::nullopt,                                              // index 25 names no colour
    PaletteColor{QPalette::Active, QPalette::Link},            // hot-tracked item
    PaletteColor{QPalette::Active, QPalette::Highlight},       // active caption gradient
    PaletteColor{QPalette::Inactive, QPalette::Mid},           // inactive caption gradient
    PaletteColor{QPalette::Active, QPalette::Highlight},       // menu highlight
    PaletteColor{QPalette::Active, QPalette::Window},          // menu bar
}};

/// The palette colour of a system colour; empty for an index that names none.
std::optional<QColor> systemColor(TColor color) {
    const auto index = static_cast<std::size_t>(color & 0xFF);
    if ((color & ~(clSystemColor | 0xFF)) != 0 || index >= kSystemColors.size() ||
        !kSystemColors[index])
        return std::nullopt;
    const auto& entry = *kSystemColors[index];
    return QGuiApplication::palette().color(entry.group, entry.role);
}

TColor packRgb(const QColor& color) {
    const QRgb rgb = color.rgb();
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

} // namespace

QColor ToQColor(TColor color) {
    if (IsSystemColor(color))
        return systemColor(color).value_or(QColor());
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return {};
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) {
    if (!color.isValid())
        return clDefault;
    if (color.alpha() == 0)
        return clNone;
    return packRgb(color);
}

TColor ColorToRGB(TColor color) {
    if (!IsSystemColor(color))
        return color;
    const auto resolved = systemColor(color);
    return resolved ? packRgb(*resolved) : clBlack;
}

} // namespace vcl
