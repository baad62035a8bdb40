#pragma once
// The modal driver: every modal dialog runs through one replaceable driver. The real one runs a
// TForm in a nested event loop, application-modal, until its ModalResult becomes non-zero or
// it is closed (which gives mrCancel), and runs a QDialog through exec(). Tests install a
// driver that scripts the dialog (sets fields, clicks buttons) and answers a result without any
// real modal loop. Whichever driver runs it, once a dialog is done the window that was active
// before it is active again with the focus where it was, so that the keyboard goes on where
// it left off. Backed by QEventLoop and QDialog::exec.

#include <QWidget>
#include <functional>

namespace vcl {

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

class ModalDriver {
public:
    virtual ~ModalDriver() = default;
    /// Shows `dialog` modally and answers its modal result once it is done.
    virtual int Run(QWidget* dialog) = 0;
};

/// Installs `driver` for every later modal run (null: the real driver again) and answers the
/// one it replaces. The caller keeps ownership.
ModalDriver* SetModalDriver(ModalDriver* driver);
/// The driver installed now.
ModalDriver& CurrentModalDriver();

/// Runs `dialog` through the installed driver and answers the modal result. A TForm starts
/// with ModalResult mrNone, counts as shown modally during the run and keeps the answer as its
/// ModalResult. A widget that is neither a TForm nor a QDialog answers mrNone unshown.
int ShowModal(QWidget* dialog);
/// The run itself, for ShowModal and TForm::ShowModal: the installed driver's Run, after which
/// the window that had the keyboard before is activated again and its focused widget gets the
/// focus back (unless that window was closed or hidden meanwhile, or is the dialog itself).
/// For a dialog that follows another before the first one's hand-back arrived, that is the
/// window the first one gave the keyboard back to (KeyboardHandback.h).
int RunModal(QWidget* dialog);

/// Installs a scripted driver for its lifetime and restores the previous one afterwards. The
/// script gets each dialog in turn and answers its modal result.
class ScopedModalDriver : public ModalDriver {
public:
    using Script = std::function<int(QWidget* dialog)>;
    explicit ScopedModalDriver(Script script);
    ~ScopedModalDriver() override;

    int Run(QWidget* dialog) override;
    /// How many dialogs the script has run.
    int RunCount() const { return m_runs; }

    ScopedModalDriver(const ScopedModalDriver&) = delete;
    ScopedModalDriver& operator=(const ScopedModalDriver&) = delete;

private:
    Script m_script;
    ModalDriver* m_previous;
    int m_runs = 0;
};

} // namespace vcl
