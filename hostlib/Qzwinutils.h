#pragma once
// Message boxes with the Windows message-box flags and answers, and IIF.

#include <QString>

namespace qz {

/// Message-box flags: the button set in the low four bits, the icon in the next four, the
/// default button above.
enum MessageBoxFlag : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

/// Message-box answers.
enum MessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

/// Shows `text` under `caption` in a modal box and answers the button chosen (IDOK = 1, …).
/// The host's message-box service shows it when one is installed; otherwise a QMessageBox
/// runs through the modal driver. A box closed without a choice answers IDCANCEL when it has
/// a Cancel button, IDNO for Yes/No, and IDOK for a lone OK.
int qzMsgBox(const QString& text, const QString& caption, int flags);

/// `whenTrue` when `condition` holds, else `whenFalse`.
template <typename T> T IIF(bool condition, const T& whenTrue, const T& whenFalse) {
    return condition ? whenTrue : whenFalse;
}

} // namespace qz
