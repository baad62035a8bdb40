// The host's session over a real demo database: the login dialog as an operator uses it, the
// host services it installs for the module, and `qzhost call` as a script runs it.

#include "HostServices.h"
#include "HostSession.h"
#include "LoginDialog.h"
#include "QtPrinters.h"
#include "SheetReader.h"
#include "ui/ModalDriver.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives each test a demo database of its own in a temporary folder, so that logins and changes of
// one test cannot reach another. Tests log in as lisi and zhangsan without creating them.
class DemoDatabase : public testing::Test {
protected:
    void SetUp() override {
        // A folder that could not be created would make the open below fail with a misleading
        // message.
        ASSERT_TRUE(m_folder.isValid());
        QString error;
        m_host = qzhost::HostSession::open(path(QStringLiteral("demo.sqlite")), true, &error);
        ASSERT_TRUE(m_host) << error.toStdString();
    }
    // Closes the session before the folder is removed. GoogleTest calls this after a failed SetUp
    // as well, where the pointer is null and the reset does nothing.
    void TearDown() override { m_host.reset(); }

    // Only composes the name; no file is created by asking for its path.
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Declared before m_host and so destroyed after it: the folder has to outlast the session that
    // keeps a file open in it.
    QTemporaryDir m_folder;
    std::unique_ptr<qzhost::HostSession> m_host;
};

/// Types into the login dialog and presses its OK button, as an operator does.
void typeAndLogIn(QWidget* dialog, const QString& user, const QString& password) {
    auto* userEdit = dialog->findChild<QLineEdit*>(QStringLiteral("edtUser"));
    auto* passwordEdit = dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
    // Key clicks add to what is in the field, and on a second attempt the first name is still
    // there. The password field is not cleared here, because the dialog is expected to empty it
    // after a refusal.
    userEdit->clear();
    QTest::keyClicks(userEdit, user);
    QTest::keyClicks(passwordEdit, password);
    // A click made by program runs the connected slots before it returns, so the caller can look
    // at the outcome straight away.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// Both attempts are made inside one callback, on the same dialog. This shows that a refusal leaves
// the dialog usable rather than closing it.
TEST_F(DemoDatabase, TheLoginDialogStaysOpenOnAWrongPasswordUntilTheRightOne) {
    QString shownError;
    vcl::ScopedModalDriver driver([&](QWidget* dialog) {
        typeAndLogIn(dialog, QStringLiteral("lisi"), QStringLiteral("wrong"));
        // Taken between the two attempts, since the second one may change the label.
        shownError = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        // The dialog must not have been accepted yet; otherwise the right password below would
        // prove nothing.
        EXPECT_NE(static_cast<QDialog*>(dialog)->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"))->text().isEmpty());
        typeAndLogIn(dialog, QStringLiteral("lisi"), QStringLiteral("lisi-demo"));
        return static_cast<QDialog*>(dialog)->result();
    });
    qzhost::LoginDialog dialog(m_host->session(), {});
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(shownError.isEmpty());
    // Checks the session as well as the dialog's answer: being accepted has to mean that this
    // operator is logged in.
    EXPECT_EQ(m_host->session().currentOperator()->login, QStringLiteral("lisi"));
}

TEST_F(DemoDatabase, CancellingTheLoginLeavesNobodyLoggedIn) {
    vcl::ScopedModalDriver driver([](QWidget* dialog) {
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        return 0;
    });
    // The dialog is given a login name here, which must not count as a login by itself. After
    // Cancel the session still has no operator.
    qzhost::LoginDialog dialog(m_host->session(), QStringLiteral("lisi"));
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(m_host->session().isLoggedIn());
}

TEST_F(DemoDatabase, TheHostServicesAnswerForTheLoggedInOperator) {
    ASSERT_TRUE(
        m_host->session().login(QStringLiteral("zhangsan"), QStringLiteral("zhangsan-demo")));
    // The 1 passed here is the review mode that reviewMode must report below.
    m_host->installHostServices(1);
    // The services are fetched through a free function, without the session, which is how code
    // that does not know the host reaches them.
    const qz::HostServices& services = qz::InstalledHostServices();
    EXPECT_EQ(services.currentUserID(), m_host->session().currentUserID());
    EXPECT_EQ(services.reviewMode(QStringLiteral("TOVRIN_PLUS")), 1);
    EXPECT_FALSE(services.dictionary(QStringLiteral("用户账套")).isEmpty());
    EXPECT_EQ(services.bookGrant(1), 3); // the seed gives zhangsan edit and delete there
    QString data;
    QString error;
    // A result of zero or more is success. The reply comes back in data and a reason for failure
    // in error, so the message is printed if the check fails.
    EXPECT_GE(services.businessMethod(QStringLiteral("QZTOVRIN_PLUS_LIST"),
                                      QStringLiteral("<param FundID=\"2\" Verify=\"0\"/>"), data,
                                      error),
              0)
        << error.toStdString();
    // In ADO's XML form of a rowset, rs:data is the element that holds the rows.
    EXPECT_TRUE(data.contains(QStringLiteral("rs:data")));
}

// As the tests below show, the status is 0 when the method ran, 1 when the request was refused and
// 2 when the login failed.
struct CallRun {
    int status;
    QString out;
    QString err;
};

// Runs the real program against the fixture's database. The fixture's own session stays open
// meanwhile, so two processes have the same file open.
class HostCall : public DemoDatabase {
protected:
    CallRun call(const QString& service, const QString& params, const QByteArray& password) {
        QFile file(path(QStringLiteral("password")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The line ending is there as an editor would leave it. Logging in with "lisi-demo" works
        // only if the program does not count it as part of the password.
        file.write(password + '\n');
        file.close();
        QProcess process;
        // The path is relative, so the tests have to be started in the folder that holds the
        // program. The password travels in a file, because the command line refuses it.
        process.start(QStringLiteral("./qzhost"),
                      {QStringLiteral("call"), service, params, QStringLiteral("--db"),
                       path(QStringLiteral("demo.sqlite")), QStringLiteral("--user"),
                       QStringLiteral("lisi"), QStringLiteral("--password-file"),
                       path(QStringLiteral("password"))});
        // This also fails when the program could not be started, not just when the minute runs
        // out.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(HostCall, PrintsTheResultOfOneBusinessMethod) {
    const CallRun run = call(QStringLiteral("QZTOVRIN_PLUS_LIST"),
                             QStringLiteral("<param FundID=\"2\" Verify=\"0\"/>"), "lisi-demo");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The first line carries the numeric result and the XML follows it, so a script can split the
    // output at the first line break.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("result 0\n<xml")));
}

// The value abc is no number. The reason must name the attribute and go to standard error alone,
// so that a script reading standard output never takes a refusal for data.
TEST_F(HostCall, ARefusedRequestPrintsItsReasonWithStatusOne) {
    const CallRun run = call(QStringLiteral("QZTOVRIN_PLUS_DEL"),
                             QStringLiteral("<Params Verify=\"0\" ItemID=\"abc\"/>"), "lisi-demo");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("ItemID"))) << run.err.toStdString();
}

TEST_F(HostCall, AWrongPasswordIsStatusTwoAndRunsNothing) {
    const CallRun run = call(QStringLiteral("QZTOVRIN_PLUS_LIST"),
                             QStringLiteral("<param FundID=\"2\" Verify=\"0\"/>"), "wrong");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    // The password tried is itself the word "wrong", so finding that word in the message would
    // mean it was echoed.
    EXPECT_FALSE(run.err.contains(QStringLiteral("wrong")));
}

/// qzhost run as a script runs it, in a home of its own, with `input` on standard input.
struct ScriptRun {
    int status;
    QString out;
    QString err;
};
// HOME is moved to the caller's folder, so a run neither reads nor changes the data of the account
// that runs the tests.
ScriptRun runHost(const QString& home, const QStringList& arguments, const QByteArray& input = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // On Linux Qt prefers this variable to HOME. One inherited from the environment would
    // otherwise lead the program back to the real data folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("./qzhost"), arguments);
    process.write(input);
    // Ends standard input once the bytes are written. A program that reads it then sees the end
    // instead of waiting, even when the input is empty.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

mode_t modeOf(const QString& path) {
    // Zeroed, so that a failed stat gives mode 0, which matches none of the expected modes.
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Keeps the permission bits and drops the file type: a folder's 040700 becomes 0700.
    return status.st_mode & 0777;
}

// A call on a new account makes the data folder and the demo store as the window does, both for
// the operator alone.
TEST(HostCallOnANewAccount, MakesTheDataFolderForTheOwnerOnly) {
    QTemporaryDir home;
    // Without --db the program uses its default store, and without --password-file it takes the
    // password from standard input.
    const ScriptRun run = runHost(home.path(),
                                  {QStringLiteral("call"), QStringLiteral("QZTOVRIN_PLUS_LIST"),
                                   QStringLiteral("<param FundID=\"2\" Verify=\"0\"/>"),
                                   QStringLiteral("--user"), QStringLiteral("lisi")},
                                  "lisi-demo\n");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The folder data is the XDG_DATA_HOME that runHost sets.
    const QString folder = home.filePath(QStringLiteral("data/qzhost"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/demo.sqlite")), 0600u);
}

// A store named on the command line starts empty: no public demo operator can log in to it,
// until its administrator is made; --seed-demo asks for the demo data.
TEST(HostStoreOfItsOwn, StartsWithoutDemoOperatorsAndIsAdministeredFromTheCommandLine) {
    QTemporaryDir home;
    const QString store = home.filePath(QStringLiteral("shared/store.db"));
    // Ends with --user on purpose: each use appends the operator's name.
    const QStringList list{QStringLiteral("call"),
                           QStringLiteral("QZTOVRIN_PLUS_LIST"),
                           QStringLiteral("<param FundID=\"1\" Verify=\"1\"/>"),
                           QStringLiteral("--db"),
                           store,
                           QStringLiteral("--user")};
    // The name and password are right for a demo store, so status 2 shows that this store has no
    // such operator. The message has to lead on to the command that makes the first one.
    const ScriptRun demo = runHost(home.path(), list + QStringList{"zhangsan"}, "zhangsan-demo\n");
    EXPECT_EQ(demo.status, 2);
    EXPECT_TRUE(demo.err.contains(QStringLiteral("qzhost admin create-admin")))
        << demo.err.toStdString();

    const QStringList admin{QStringLiteral("--db"), store, QStringLiteral("admin")};
    const ScriptRun made = runHost(
        home.path(), admin + QStringList{"create-admin", "root", "管理员"}, "a-long-password\n");
    // Everything after this needs the administrator, so the test stops here if there is none.
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    // The folder did not exist in the new home, so the program made it. It must be as private as
    // the default data folder.
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("shared"))), 0700u);
    EXPECT_EQ(runHost(home.path(), admin + QStringList{"add-account-set", "1", "账套一", "--kind",
                                                       "fund", "--review", "on"})
                  .status,
              0);
    // The password is right this time, so status 1 instead of 2 means the login succeeded and the
    // request itself was refused.
    const ScriptRun listed = runHost(home.path(), list + QStringList{"root"}, "a-long-password\n");
    EXPECT_EQ(listed.status, 1) << listed.err.toStdString(); // made before the account set
    // The message says that there is no right to access account set 1.
    EXPECT_TRUE(listed.err.contains(QStringLiteral("无权访问账套 1"))) << listed.err.toStdString();
    const ScriptRun audit = runHost(home.path(), admin + QStringList{"verify-audit"});
    EXPECT_EQ(audit.status, 0) << audit.err.toStdString();
    // The text reads "2 lines in all". Two commands have changed the store by now, create-admin
    // and add-account-set, and a further audit line from another run would break the count.
    EXPECT_TRUE(audit.out.contains(QStringLiteral("共 2 行"))) << audit.out.toStdString();

    // A second new store, this time with --seed-demo: now the demo operator can log in and list.
    const QString seeded = home.filePath(QStringLiteral("seeded.db"));
    const ScriptRun asked = runHost(home.path(),
                                    {QStringLiteral("call"), QStringLiteral("QZTOVRIN_PLUS_LIST"),
                                     QStringLiteral("<param FundID=\"2\" Verify=\"0\"/>"),
                                     QStringLiteral("--db"), seeded, QStringLiteral("--seed-demo"),
                                     QStringLiteral("--user"), QStringLiteral("lisi")},
                                    "lisi-demo\n");
    EXPECT_EQ(asked.status, 0) << asked.err.toStdString();
}

struct ScreenshotRun {
    const char* name;
    QStringList arguments;
    // Any order will do, because the test sorts the names before comparing.
    QStringList pictures;
    const char* header; // the workbook's column titles
    friend void PrintTo(const ScreenshotRun& run, std::ostream* out) { *out << run.name; }
};

class HostScreenshot : public testing::TestWithParam<ScreenshotRun> {};

// One picture per screen the operator meets, and nothing else beside the list's export and
// print: the main window, the editor in each mode, the questions and a refusal of the server.
TEST_P(HostScreenshot, WritesOnePicturePerScreenAndTheListsExportAndPrint) {
    QTemporaryDir folder;
    QProcess process;
    process.start(QStringLiteral("./qzhost"),
                  QStringList{QStringLiteral("--screenshot"), folder.path()} +
                      GetParam().arguments);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The name joins the sheet's title, five account set numbers and their five names in the same
    // order, with underscores between the three parts.
    const QString workbook = QStringLiteral(
        "单位业绩报酬_1,2,3,7,8_成长精选FOF,稳健配置FOF,价值优选FOF,专户七号,专户八号.xlsx");
    QStringList expected = GetParam().pictures;
    expected << QStringLiteral("单位业绩报酬.pdf") << workbook;
    // entryList returns the names sorted, so the expected list has to be sorted too. Comparing
    // whole lists also catches a file too many.
    expected.sort();
    const QDir written(folder.path());
    EXPECT_EQ(written.entryList(QDir::Files, QDir::Name), expected);

    // An image that cannot be read has width 0, so this checks that the picture loads as well.
    EXPECT_GT(QImage(written.filePath(QStringLiteral("main.png"))).width(), 400);
    const QStringList rows = qztest::SheetRows(written.filePath(workbook));
    // Asks for a title, a header and at least one row of data, and guards the at() calls below.
    ASSERT_GT(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("s:单位业绩报酬|")));
    EXPECT_TRUE(rows.at(1).startsWith(QString::fromUtf8(GetParam().header)))
        << rows.at(1).toStdString();
    // The editor's 632 × 262 client area inside a one-pixel frame, under a drawn title bar.
    for (const QString& picture : GetParam().pictures.filter(QStringLiteral("editor-"))) {
        const QSize size = QImage(written.filePath(picture)).size();
        EXPECT_EQ(size.width(), 632 + 2) << picture.toStdString();
        // The width is exact, 634, but the height only has to exceed 274: the title bar must add
        // more than ten pixels, and its real height is left open.
        EXPECT_GT(size.height(), 262 + 2 + 10) << picture.toStdString();
    }
}

// Turning review on puts a state column in front of the others and adds two pictures, the editor
// in review and the batch review question, so seven become nine.
INSTANTIATE_TEST_SUITE_P(
    ReviewModes, HostScreenshot,
    testing::Values(
        ScreenshotRun{"ReviewOff",
                      {},
                      {"main.png", "editor-new.png", "editor-edit.png", "editor-view.png",
                       "question-delete.png", "question-batch-delete.png", "refusal.png"},
                      "s:账套|s:权益类型|s:登记日|s:除权日|"},
        ScreenshotRun{"ReviewOn",
                      {"--review", "on"},
                      {"main.png", "editor-new.png", "editor-edit.png", "editor-view.png",
                       "editor-review.png", "question-delete.png", "question-batch-delete.png",
                       "question-batch-review.png", "refusal.png"},
                      "s:状态|s:账套|s:权益类型|s:登记日|s:除权日|"}),
    [](const auto& row) { return std::string(row.param.name); });

struct HeadlessCase {
    const char* name;
    const char* argument;
    // Only the start of the output is compared.
    const char* printed;
};

class HostWithoutDisplay : public ::testing::TestWithParam<HeadlessCase> {};

// The usage and the version answer where no display exists and no Qt platform is chosen,
// as on a server or in a plain terminal session.
TEST_P(HostWithoutDisplay, AnswersOnStandardOutput) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests may themselves run under a chosen platform, which the program would inherit and so
    // hide a need for a display.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("./qzhost"), {QString::fromLatin1(GetParam().argument)});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Qt aborts when it finds no usable platform, which counts as a crash. The exit code means
    // something only after a normal exit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().startsWith(GetParam().printed));
}

// The version row fixes only the leading 0, so it holds for each 0.x version and has to change
// with 1.0.
INSTANTIATE_TEST_SUITE_P(Table, HostWithoutDisplay,
                         ::testing::Values(HeadlessCase{"Help", "--help", "usage: qzhost"},
                                           HeadlessCase{"ShortHelp", "-h", "usage: qzhost"},
                                           HeadlessCase{"Version", "--version", "qzhost 0."}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
