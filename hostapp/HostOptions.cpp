/*
 * Builds one HostOptions from two sources: the ini file supplies the starting values and the
 * command line is then read over them, so a later source replaces an earlier one. ParseHostOptions
 * walks the words once, left to right, and checks rules that involve several options only after
 * the walk, when the mode and the positional words are known. The words after "admin" leave that
 * path early and go through takeAdminArguments instead. NeedsDisplay runs the same parser without
 * an ini file, so both read a given word the same way.
 */
#include "HostOptions.h"

#include "admin/AdminCommand.h"
#include "services/SafeText.h"
#include "sys/TIniFile.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>

namespace qzhost {

namespace {

/// Options that take a value, and where it goes.
struct ValueOption {
    const char* name;
    // A pointer to member, so one assignment in the parser serves the whole table; a target has to
    // be a QString field.
    QString HostOptions::*target;
};

// Names are compared as whole words, so "--server" does not catch "--server-ca" and the order of
// rows does not matter. The value has to be the next word: "--user=abc" matches no row and is
// refused as unknown.
constexpr ValueOption kValueOptions[] = {
    {"--db", &HostOptions::database},
    {"--server", &HostOptions::server},
    {"--server-ca", &HostOptions::serverCaFile},
    {"--server-fingerprint", &HostOptions::serverFingerprint},
    {"--user", &HostOptions::user},
    {"--password-file", &HostOptions::passwordFile},
    {"--screenshot", &HostOptions::screenshotFolder},
    {"--export-dir", &HostOptions::exportFolder},
};

// Case and surrounding spaces are ignored, so " ON " gives 1. Other numbers are not passed
// through: "2" answers nothing, and the caller decides whether that is an error or a default.
std::optional<int> reviewModeOf(const QString& text) {
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("on") || value == QLatin1String("1"))
        return kReviewModeOn;
    if (value == QLatin1String("off") || value == QLatin1String("3"))
        return kReviewModeOff;
    return std::nullopt;
}

// Returns the empty optional so that the parser can refuse in a single return statement. `error`
// may be null, as it is when NeedsDisplay calls the parser.
std::optional<HostOptions> fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

// The "=" is part of the prefix so that "--password-file" is not caught here.
bool isPasswordOption(const QString& argument) {
    return argument == QLatin1String("--password") ||
           argument.startsWith(QLatin1String("--password="));
}

QString passwordRefusal() {
    return QStringLiteral("passwords are not taken on the command line; use --password-file FILE "
                          "or type it when asked");
}

/// An unknown option as the refusal shows it: its name only, since what follows "=" may be a
/// secret typed into the wrong option.
QString shownOption(const QString& argument) {
    // "--usr=abc" is shown as "--usr=…", while a word without "=" is shown whole.
    const qsizetype equals = argument.indexOf(u'=');
    return qzserver::echoed(equals < 0 ? argument : argument.left(equals)) +
           (equals < 0 ? QString() : QStringLiteral("=…"));
}

/// The words after "admin": --db is the host's, everything else goes to the command (which
/// refuses passwords on the command line itself).
bool takeAdminArguments(const QStringList& words, HostOptions& options, QString* error) {
    for (qsizetype i = 0; i < words.size(); ++i) {
        // --db is taken at any position among the admin words, and the last one wins. The other
        // words keep their order.
        if (words.at(i) != QLatin1String("--db")) {
            options.adminArguments.append(words.at(i));
            continue;
        }
        if (i + 1 >= words.size()) {
            fail(error, QStringLiteral("--db needs a value"));
            return false;
        }
        // Stepping over the value here keeps it out of adminArguments.
        options.database = words.at(++i);
    }
    return true;
}

// Fields not read here, such as the mode, the password file and the screenshot folder, keep their
// defaults and can be set only by the command line.
HostOptions fromIni(const QString& iniFile) {
    const vcl::TIniFile ini(iniFile);
    HostOptions options;
    options.database = ini.ReadString(QStringLiteral("Host"), QStringLiteral("Database"), {});
    options.server = ini.ReadString(QStringLiteral("Host"), QStringLiteral("Server"), {});
    options.serverCaFile =
        ini.ReadString(QStringLiteral("Host"), QStringLiteral("ServerCaFile"), {});
    options.serverFingerprint =
        ini.ReadString(QStringLiteral("Host"), QStringLiteral("ServerFingerprint"), {});
    options.user = ini.ReadString(QStringLiteral("Host"), QStringLiteral("User"), {});
    options.exportFolder = ini.ReadString(QStringLiteral("Export"), QStringLiteral("Folder"), {});
    // A missing key reads as "off", and a value that reviewModeOf does not know also falls back to
    // off, whereas the same word after --review is refused.
    options.reviewMode =
        reviewModeOf(ini.ReadString(QStringLiteral("TOVRIN_PLUS"), QStringLiteral("ReviewMode"),
                                    QStringLiteral("off")))
            .value_or(kReviewModeOff);
    return options;
}

} // namespace

std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, const QString& iniFile,
                                            QString* error) {
    HostOptions options = fromIni(iniFile);
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Counts as the command only while no positional word came before it: in "call admin
        // PARAMS" it is the service name. Options to its left have already been applied.
        if (argument == QLatin1String("admin") && positional.isEmpty()) {
            options.mode = HostOptions::Mode::Admin;
            if (!takeAdminArguments(arguments.mid(i + 1), options, error))
                return std::nullopt;
            // Returns before the checks below, so a server from the ini file stays set even beside
            // --db; RunAdmin looks at the server only when no database is named.
            return options;
        }
        if (argument == QLatin1String("--seed-demo")) {
            options.seedDemo = true;
            continue;
        }
        if (argument == QLatin1String("--review")) {
            if (i + 1 >= arguments.size())
                return fail(error, QStringLiteral("--review needs on or off"));
            const auto mode = reviewModeOf(arguments.at(++i));
            if (!mode)
                return fail(error, QStringLiteral("--review needs on or off, not %1")
                                       .arg(qzserver::echoed(arguments.at(i))));
            options.reviewMode = *mode;
            continue;
        }
        // Has to come before the unknown-option check, which would otherwise answer without
        // pointing to --password-file.
        if (isPasswordOption(argument))
            return fail(error, passwordRefusal());
        const auto option = std::find_if(
            std::begin(kValueOptions), std::end(kValueOptions),
            [&](const ValueOption& known) { return argument == QLatin1String(known.name); });
        if (option != std::end(kValueOptions)) {
            if (i + 1 >= arguments.size())
                return fail(error, QStringLiteral("%1 needs a value").arg(argument));
            // Replaces the ini value, and the last of several repeats wins. The next word is taken
            // as it stands, even "admin" or one that starts with "-".
            options.*(option->target) = arguments.at(++i);
            continue;
        }
        if (argument.startsWith(u'-'))
            return fail(error, QStringLiteral("unknown option %1").arg(shownOption(argument)));
        positional.append(argument);
    }
    if (!positional.isEmpty()) {
        // PARAMS must arrive as a single word: "call S a b" makes four positional words and is
        // refused.
        if (positional.first() != QLatin1String("call") || positional.size() != 3)
            return fail(error, QStringLiteral("expected: call SERVICE 'PARAMS'"));
        options.mode = HostOptions::Mode::Call;
        options.service = positional.at(1);
        options.params = positional.at(2);
        // Tested after the walk because --user may follow the call words or come from the ini
        // file.
        if (options.user.isEmpty())
            return fail(error, QStringLiteral("call needs --user"));
    }
    // A database named on the command line means this process's own services, whatever
    // server the ini file names.
    if (arguments.contains(QStringLiteral("--db"))) {
        if (arguments.contains(QStringLiteral("--server")))
            return fail(error, QStringLiteral("--db and --server do not go together: the server "
                                              "alone opens its database"));
        // Only a server from the ini file can still be set here, since --server beside --db was
        // refused above.
        options.server.clear();
    }
    // No ini key sets this folder, so a value means --screenshot was given. The test follows the
    // positional words because they decide whether the mode is Call.
    if (!options.screenshotFolder.isEmpty()) {
        if (options.mode == HostOptions::Mode::Call)
            return fail(error, QStringLiteral("--screenshot and call do not go together"));
        options.mode = HostOptions::Mode::Screenshot;
    }
    return options;
}

bool NeedsDisplay(const QStringList& arguments) {
    for (const char* answeredAtOnce : {"--help", "-h", "--version"})
        if (arguments.contains(QLatin1String(answeredAtOnce)))
            return false;
    // The ini file sets no mode (only the user a call may take from it): the command line
    // alone tells, and it is read before there is an application object to find the file.
    const auto options = ParseHostOptions(arguments, QString(), nullptr);
    // A call whose user stands only in the ini file fails to parse here, which gives the same
    // false as a call that parses.
    return options && (options->mode == HostOptions::Mode::Window ||
                       options->mode == HostOptions::Mode::Screenshot);
}

QString HostUsage() {
    return QStringLiteral(
               "usage: qzhost [--db URL | --server URL] [--user LOGIN] [--password-file FILE]\n"
               "              [--review on|off] [--seed-demo] [--export-dir DIR]\n"
               "       qzhost --screenshot DIR [--review on|off]\n"
               "       qzhost call SERVICE 'PARAMS' --user LOGIN [--db URL | --server URL]\n"
               "              [--password-file FILE] [--seed-demo]\n"
               "       qzhost [--db URL] admin COMMAND …\n"
               "       qzhost --help | --version\n"
               "\n"
               "  --db URL            an SQLite file or postgresql://user@host/db (default: the "
               "demo\n"
               "                      database in the user's data folder, made on first start)\n"
               "  --server URL        work through the application server https://host:port\n"
               "                      ([Host] Server= in qzhost.ini; its certificate is checked "
               "against\n"
               "                      the system's CAs, [Host] ServerCaFile=, or pinned by\n"
               "                      [Host] ServerFingerprint=)\n"
               "  --server-ca FILE    trust the CAs in FILE for the server's certificate\n"
               "  --server-fingerprint SHA256\n"
               "                      accept only the server certificate with this fingerprint\n"
               "  --user LOGIN        the operator; the login dialog asks when it is not given\n"
               "  --password-file F   read the operator's password from the first line of F\n"
               "  --review on|off     the module's review mode (default off, or [TOVRIN_PLUS]\n"
               "                      ReviewMode in qzhost.ini)\n"
               "  --export-dir DIR    write exports (.xlsx) and prints (.pdf) into DIR without "
               "asking\n"
               "                      ([Export] Folder= in qzhost.ini)\n"
               "  --screenshot DIR    render the windows to PNG files on a throwaway demo "
               "database,\n"
               "                      with the list's export (.xlsx) and print (.pdf) beside "
               "them\n"
               "  --seed-demo         fill a new, empty database with the demo operators and "
               "records\n"
               "                      (the default demo database always gets them)\n"
               "  call                run one business method as the operator and print its "
               "result\n"
               "  admin               administer the database (no login; passwords from\n"
               "                      --password-file or a prompt):\n") +
           qzserver::admin::adminUsageText();
}

// A database named in the ini file counts as named, so it gets the seed only with --seed-demo.
bool SeedsDemo(const HostOptions& options) {
    return options.database.isEmpty() || options.seedDemo;
}

QString DefaultDatabasePath() {
    // Qt derives this folder from the application and organization names, so they must be set
    // before the call. Only the path is computed here; OpenStore creates a missing folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("demo.sqlite"));
}

} // namespace qzhost
