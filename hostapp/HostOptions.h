#pragma once
// HostOptions: what the reference host is asked to do, from its command line and its own ini
// file (the executable's path with ".ini"): which database or application server, which
// operator, the module's
// review mode, where exports go, and whether to run one business method, take screenshots or start
// normally.
//
// Passwords never come from the command line itself: from a file (--password-file), or typed
// at a prompt or in the login dialog.

#include <QString>
#include <QStringList>
#include <optional>

namespace qzhost {

struct HostOptions {
    enum class Mode { Window, Call, Screenshot, Admin };

    Mode mode = Mode::Window;
    /// An SQLite file path or a postgresql:// URL; empty = the demo database in the user's
    /// data folder.
    QString database;
    /// The application server, https://host:port; empty = the services in this process over
    /// `database`. A server in the ini file is used unless --db is on the command line.
    QString server;
    /// A PEM file of the CAs that sign the server's certificate; empty = the system's store.
    QString serverCaFile;
    /// The SHA-256 fingerprint of the server's certificate, pinned; empty = none.
    QString serverFingerprint;
    QString user;
    QString passwordFile;
    /// The module's review mode: 3 off (the module as built), anything else on.
    int reviewMode = 3;
    /// For Mode::Call.
    QString service;
    QString params;
    /// For Mode::Screenshot.
    QString screenshotFolder;
    /// The folder exports and prints are written to without a dialog (--export-dir, or
    /// [Export] Folder= in the ini file); empty = the user is asked.
    QString exportFolder;
    /// For Mode::Admin: the words after "admin" (without --db, which the host takes).
    QStringList adminArguments;
    /// Whether a new, empty store gets the demo operators and records (--seed-demo); the
    /// default demo database always does.
    bool seedDemo = false;
};

/// The review mode that means "off".
inline constexpr int kReviewModeOff = 3;
/// The review mode "on" sets.
inline constexpr int kReviewModeOn = 1;

/// Reads `arguments` (without the program name) over the ini file `iniFile`. Answers nothing,
/// with the reason in `error`, for a command line that cannot be followed.
std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, const QString& iniFile,
                                            QString* error);

/// Whether `arguments` (without the program name) ask for the window or the screenshots, the
/// modes that need a display and a GUI application object; --help, --version, call, admin and
/// a command line that cannot be followed answer without one. The words are read as
/// ParseHostOptions reads them, so that a value ("--user admin", "--screenshot call") is not
/// taken for the command of that name.
bool NeedsDisplay(const QStringList& arguments);

/// The usage text printed for a wrong command line and for --help.
QString HostUsage();

/// Whether a new, empty store at the database these options name gets the demo seed: the
/// default demo database, or any with --seed-demo.
bool SeedsDemo(const HostOptions& options);

/// The demo database used when none is given: demo.sqlite in the user's data folder.
QString DefaultDatabasePath();

} // namespace qzhost
