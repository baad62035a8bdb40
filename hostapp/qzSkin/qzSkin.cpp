// libqzSkin.so: gives every dialog of every module the host's look: the host's font, a light
// window background, the grid colours' selection colour for highlights, and buttons of one size.

#include "HostProcs.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QWidget>
#include <type_traits>

#define QZ_HOST_PROC extern "C" __attribute__((visibility("default")))

namespace {

constexpr auto kDialogStyle = R"(
QPushButton { min-width: 72px; min-height: 24px; padding: 2px 10px; }
QGroupBox { font-weight: bold; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; }
)";

} // namespace

QZ_HOST_PROC void SkinDialogForm(QWidget* form, int /*flag*/) {
    static_assert(std::is_same_v<decltype(&SkinDialogForm), qz::SkinDialogFormProc>);
    if (!form)
        return;
    QFont font = form->font();
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(13);
    form->setFont(font);
    QPalette palette = QApplication::palette(form);
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF9));
    palette.setColor(QPalette::Highlight, QColor(0xC0, 0xD8, 0xF0));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    form->setStyleSheet(form->styleSheet() + QString::fromLatin1(kDialogStyle));
}
