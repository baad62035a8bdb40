// The host's command line and ini file: which database, operator, review mode, export folder
// and mode of running; passwords never on the command line.

#include "HostOptions.h"
#include "ParamName.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qzhost::HostOptions;

// One row of the table: the arguments and the ini bytes go in, the other fields are what the
// parser must give back. A refused row returns before mode, database, user and reviewMode are
// compared, so such rows fill them with {} and 0.
struct OptionsCase {
    const char* name;
    QStringList arguments;
    // Written to the ini file byte for byte. An empty array still leaves an existing, empty file
    // behind, so these rows do not cover a missing one.
    QByteArray ini;
    bool accepted;
    HostOptions::Mode mode;
    QString database;
    QString user;
    // The rows expect 1 for a review that is on and 3 for one that is off. It is also 3 when
    // neither the command line nor the ini file says anything.
    int reviewMode;
};

class HostOptionsRead : public testing::TestWithParam<OptionsCase> {};

// Writes the row's ini into a fresh folder, parses it together with the row's arguments and
// compares the outcome.
TEST_P(HostOptionsRead, FromTheCommandLineOverTheIniFile) {
    const OptionsCase& row = GetParam();
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("qzhost.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.ini);
    // Closing flushes the buffered bytes. The parser gets only the path, so without this it could
    // read a file that is still empty.
    file.close();
    QString error;
    const auto options = qzhost::ParseHostOptions(row.arguments, ini, &error);
    // This stops the test on a mismatch, since a row that was accepted against expectation would
    // otherwise be compared with placeholder fields. The parser's message is printed to show why a
    // row was refused.
    ASSERT_EQ(options.has_value(), row.accepted) << error.toStdString();
    if (!options) {
        // A refusal must come with a reason the operator can be shown.
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(options->mode, row.mode);
    EXPECT_EQ(options->database, row.database);
    EXPECT_EQ(options->user, row.user);
    EXPECT_EQ(options->reviewMode, row.reviewMode);
}

// Database and user stand in the [Host] section, the review mode in a section of its own,
// [TOVRIN_PLUS].
const QByteArray kIni =
    "[Host]\nDatabase=/srv/shared.sqlite\nUser=lisi\n[TOVRIN_PLUS]\nReviewMode=on\n";

// Options are merged one by one, not source by source. In TheCommandLineWins kIni offers
// /srv/shared.sqlite, lisi and review on; --db and --review replace two of these, giving the
// PostgreSQL address and 3, while the user stays lisi because no --user is given. A call needs its
// service, its parameters and an operator, and is refused when the parameters or the operator are
// missing. A review value other than the known words is refused too, rather than read as off.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostOptionsRead,
    testing::Values(
        OptionsCase{"NothingGivenIsTheDemoWindowWithReviewOff",
                    {},
                    {},
                    true,
                    HostOptions::Mode::Window,
                    {},
                    {},
                    3},
        OptionsCase{"TheIniFileGivesDefaults",
                    {},
                    kIni,
                    true,
                    HostOptions::Mode::Window,
                    QStringLiteral("/srv/shared.sqlite"),
                    QStringLiteral("lisi"),
                    1},
        OptionsCase{"TheCommandLineWins",
                    {QStringLiteral("--db"), QStringLiteral("postgresql://qz@db/qz"),
                     QStringLiteral("--review"), QStringLiteral("off")},
                    kIni,
                    true,
                    HostOptions::Mode::Window,
                    QStringLiteral("postgresql://qz@db/qz"),
                    QStringLiteral("lisi"),
                    3},
        OptionsCase{"Call",
                    {QStringLiteral("call"), QStringLiteral("QZTOVRIN_PLUS_LIST"),
                     QStringLiteral("<param/>"), QStringLiteral("--user"),
                     QStringLiteral("wangwu")},
                    {},
                    true,
                    HostOptions::Mode::Call,
                    {},
                    QStringLiteral("wangwu"),
                    3},
        OptionsCase{"AdministrationOfTheStoreGiven",
                    {QStringLiteral("admin"), QStringLiteral("add-operator"),
                     QStringLiteral("lisi"), QStringLiteral("--db"), QStringLiteral("/srv/x.db")},
                    kIni,
                    true,
                    HostOptions::Mode::Admin,
                    QStringLiteral("/srv/x.db"),
                    QStringLiteral("lisi"),
                    1},
        OptionsCase{"Screenshot",
                    {QStringLiteral("--screenshot"), QStringLiteral("/tmp/shots")},
                    {},
                    true,
                    HostOptions::Mode::Screenshot,
                    {},
                    {},
                    3},
        OptionsCase{"NoPasswordOnTheCommandLine",
                    {QStringLiteral("--user"), QStringLiteral("lisi"), QStringLiteral("--password"),
                     QStringLiteral("secret")},
                    {},
                    false,
                    {},
                    {},
                    {},
                    0},
        OptionsCase{"CallWithoutAnOperator",
                    {QStringLiteral("call"), QStringLiteral("QZTOVRIN_PLUS_LIST"),
                     QStringLiteral("<param/>")},
                    {},
                    false,
                    {},
                    {},
                    {},
                    0},
        OptionsCase{"CallWithoutItsParameters",
                    {QStringLiteral("call"), QStringLiteral("QZTOVRIN_PLUS_LIST"),
                     QStringLiteral("--user"), QStringLiteral("lisi")},
                    {},
                    false,
                    {},
                    {},
                    {},
                    0},
        OptionsCase{"AValueMissing", {QStringLiteral("--db")}, {}, false, {}, {}, {}, 0},
        OptionsCase{"AReviewModeThatIsNeither",
                    {QStringLiteral("--review"), QStringLiteral("maybe")},
                    {},
                    false,
                    {},
                    {},
                    {},
                    0},
        OptionsCase{"AnUnknownOption", {QStringLiteral("--bogus")}, {}, false, {}, {}, {}, 0}),
    qztest::ParamName());

// A password typed into the command line is refused the same way however it is written, and
// the refusal never repeats it (a terminal's scroll-back and a script's log keep what is
// printed).
TEST(HostOptionsPasswords, AreRefusedWithTheSameHintAndNeverEchoed) {
    // The refusal of the plain spelling, with the password as a word of its own, is the text that
    // the other spellings are measured against.
    QString plain;
    ASSERT_FALSE(qzhost::ParseHostOptions({QStringLiteral("--password"), QStringLiteral("hunter2")},
                                          {}, &plain));
    // The password is joined with = here: alone, after an operator, and after a complete call.
    // Neither the spelling nor the place of the option may change the message.
    const QStringList spellings[] = {
        {QStringLiteral("--password=hunter2")},
        {QStringLiteral("--user"), QStringLiteral("lisi"), QStringLiteral("--password=hunter2")},
        {QStringLiteral("call"), QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("--user"),
         QStringLiteral("lisi"), QStringLiteral("--password=hunter2")},
    };
    for (const QStringList& arguments : spellings) {
        QString error;
        EXPECT_FALSE(qzhost::ParseHostOptions(arguments, {}, &error));
        EXPECT_EQ(error, plain) << arguments.join(u' ').toStdString();
    }
    // The option is misspelled on purpose, so it is not known as the password option. The refusal
    // has to name it so that the operator finds the slip, but must drop what follows the = sign,
    // which may well be a password.
    QString typo;
    EXPECT_FALSE(qzhost::ParseHostOptions({QStringLiteral("--pasword=hunter2")}, {}, &typo));
    EXPECT_TRUE(typo.contains(QStringLiteral("--pasword"))) << typo.toStdString();
    EXPECT_FALSE(typo.contains(QStringLiteral("hunter2"))) << typo.toStdString();
    // The loop held every spelling's message equal to plain, so this one check covers them all.
    EXPECT_FALSE(plain.contains(QStringLiteral("hunter2")));
}

// Printed raw, the sequence ESC [2J would clear the operator's terminal, so a refusal that quotes
// an argument must not pass it through.
TEST(HostOptionsRefusals, ShowTerminalEscapesOfTheCommandLineEscaped) {
    QString error;
    // The argument holds a real escape character: \x1b ends at the bracket, which is no
    // hexadecimal digit.
    EXPECT_FALSE(qzhost::ParseHostOptions({QStringLiteral("--\x1b[2Jx")}, {}, &error));
    EXPECT_EQ(error, QStringLiteral("unknown option --\\u001B[2Jx"));
}

TEST(HostOptionsExport, TheFolderComesFromTheIniFileAndTheCommandLineWins) {
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("qzhost.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Export]\nFolder=/srv/exports\n");
    file.close();
    QString error;
    // With no arguments at all, the folder can only come from the ini file.
    const auto fromIni = qzhost::ParseHostOptions({}, ini, &error);
    ASSERT_TRUE(fromIni) << error.toStdString();
    EXPECT_EQ(fromIni->exportFolder, QStringLiteral("/srv/exports"));
    // The same ini file is read again, so /tmp/out can only win by overriding /srv/exports.
    const auto given = qzhost::ParseHostOptions(
        {QStringLiteral("--export-dir"), QStringLiteral("/tmp/out")}, ini, &error);
    ASSERT_TRUE(given) << error.toStdString();
    EXPECT_EQ(given->exportFolder, QStringLiteral("/tmp/out"));
    // The export folder is a setting and not a command, so the window is still what runs.
    EXPECT_EQ(given->mode, HostOptions::Mode::Window);
    // When neither source names a folder the field stays empty instead of being filled with a
    // default.
    EXPECT_TRUE(qzhost::ParseHostOptions({}, {}, &error)->exportFolder.isEmpty());
}

// The words after admin are split between two readers: --db and its value go to the host, the
// others stay in their order for the command. The option --password-file must pass through to it
// and not be caught by the refusal of --password.
TEST(HostOptionsAdmin, TheCommandKeepsItsOwnWordsAndTheHostTakesTheStore) {
    QString error;
    const auto options = qzhost::ParseHostOptions(
        {QStringLiteral("admin"), QStringLiteral("add-operator"), QStringLiteral("lisi"),
         QStringLiteral("李四"), QStringLiteral("--password-file"), QStringLiteral("pw"),
         QStringLiteral("--db"), QStringLiteral("/srv/x.db")},
        {}, &error);
    ASSERT_TRUE(options) << error.toStdString();
    // The list is built from narrow literals, which QString reads as UTF-8, so the Chinese name
    // compares equal to the one given above.
    EXPECT_EQ(options->adminArguments,
              QStringList({"add-operator", "lisi", "李四", "--password-file", "pw"}));
    EXPECT_EQ(options->database, QStringLiteral("/srv/x.db"));
}

struct DisplayCase {
    const char* name;
    QStringList arguments;
    bool needsDisplay;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    friend void PrintTo(const DisplayCase& row, std::ostream* out) { *out << row.name; }
};

class HostNeedsDisplay : public testing::TestWithParam<DisplayCase> {};

// The window and the screenshots make widgets, which need a GUI application object; a value
// spelled like a command ("--user admin") must not leave the window without one.
TEST_P(HostNeedsDisplay, OnlyForTheWindowAndTheScreenshots) {
    // The function is given the arguments and no ini path. A call that leaves its user to the ini
    // file must therefore still be recognised as a call.
    EXPECT_EQ(qzhost::NeedsDisplay(GetParam().arguments), GetParam().needsDisplay);
}

// A command word counts only where no option takes it as its value. In "--db call --user lisi" the
// word call is the store's name, so the window opens and a display is needed. In "--db
// store.sqlite admin verify-audit" the option takes store.sqlite, admin is left as the command,
// and no display is needed. Arguments that cannot be followed give false, like help and version.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostNeedsDisplay,
    testing::Values(
        DisplayCase{"NoArguments", {}, true},
        DisplayCase{"OperatorNamedAdmin", {"--user", "admin"}, true},
        DisplayCase{"StoreNamedCall", {"--db", "call", "--user", "lisi"}, true},
        DisplayCase{"ScreenshotsIntoAFolderNamedAdmin", {"--screenshot", "admin"}, true},
        DisplayCase{"Screenshots", {"--screenshot", "/tmp/shots", "--review", "on"}, true},
        DisplayCase{"Call", {"call", "QZTOVRIN_PLUS_LIST", "<param/>", "--user", "lisi"}, false},
        DisplayCase{"CallWithTheUserFromTheIniFile", {"call", "QZTOVRIN_PLUS_LIST", "<p/>"}, false},
        DisplayCase{"Admin", {"--db", "store.sqlite", "admin", "verify-audit"}, false},
        DisplayCase{"Help", {"--user", "lisi", "--help"}, false},
        DisplayCase{"Version", {"--version"}, false},
        DisplayCase{"Unfollowable", {"--frobnicate"}, false}),
    qztest::ParamName());

} // namespace
