/*
 * Shows message boxes with Windows-style flags and answers with the matching ID codes. qzMsgBox
 * hands the call to the host's box when one is installed; otherwise a Qt box is built, with
 * separate bit groups of the flags choosing buttons, icon and default button. One ordered list of
 * button and answer pairs serves to add the buttons, pick the default and translate the click
 * back.
 */
#include "Qzwinutils.h"

#include "HostServices.h"
#include "ui/KeyboardHandback.h"
#include "ui/ModalDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace qz {

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

/// The buttons of each button set, in the order the default-button flags count them.
QList<ButtonChoice> buttonsOf(int flags) {
    // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124: the low digit 4 picks Yes and No here,
    // 0x20 the icon in iconOf, and 1 the second button as default in showOwnBox.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        // MB_OK comes here too, and an unknown set still gets one button, so callers may rely on a
        // non-empty list.
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(int flags) {
    switch (flags & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

/// The button's text as the module's other screens word it: the toolkit's own would put "OK"
/// and "Cancel" beside Chinese text.
QString captionOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("确定");
    case QMessageBox::Cancel:
        return QStringLiteral("取消");
    case QMessageBox::Yes:
        return QStringLiteral("是");
    case QMessageBox::No:
        return QStringLiteral("否");
    case QMessageBox::Abort:
        return QStringLiteral("中止");
    case QMessageBox::Retry:
        return QStringLiteral("重试");
    case QMessageBox::Ignore:
        return QStringLiteral("忽略");
    default:
        return {};
    }
}

// Answers for a box that ended without a click: Cancel when offered, No for Yes/No, otherwise the
// first button, so IDABORT for Abort/Retry/Ignore.
int answerWithoutChoice(const QList<ButtonChoice>& buttons) {
    for (const ButtonChoice& choice : buttons)
        if (choice.answer == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 2 && buttons.at(1).answer == IDNO ? IDNO : buttons.first().answer;
}

int showOwnBox(const QString& text, const QString& caption, int flags) {
    // Over the window that has the keyboard: right after another box that is still the
    // active window recorded, though hidden or gone.
    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton,
                    vcl::KeyboardHolderFor(nullptr).window);
    const QList<ButtonChoice> buttons = buttonsOf(flags);
    for (const ButtonChoice& choice : buttons)
        box.addButton(choice.button)->setText(captionOf(choice.button));
    // Clamped to the last button: a default flag of 0x200 with only OK gives min(2, 0) = 0.
    const qsizetype defaultIndex = std::min<qsizetype>((flags >> 8) & 0xF, buttons.size() - 1);
    box.setDefaultButton(buttons.at(defaultIndex).button);
    vcl::ShowModal(&box);
    // With no button clicked this is NoButton, which matches no choice, and the loop falls through
    // to answerWithoutChoice.
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonChoice& choice : buttons)
        if (choice.button == clicked)
            return choice.answer;
    return answerWithoutChoice(buttons);
}

} // namespace

int qzMsgBox(const QString& text, const QString& caption, int flags) {
    const auto& hostBox = InstalledHostServices().messageBox;
    return hostBox ? hostBox(text, caption, flags) : showOwnBox(text, caption, flags);
}

} // namespace qz
