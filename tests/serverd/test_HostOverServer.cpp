// The reference host working through the application server: `qzhost call --server` against a
// real qzserverd process started on a free port, and the login dialog and host services of a
// host session connected to a server.

#include "HostServices.h"
#include "HostSession.h"
#include "LoginDialog.h"
#include "ServerdFixture.h"
#include "ui/ModalDriver.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace serverdtest {
namespace {

// Resolves a program next to the test binary, so the tests run the qzhost and qzserverd that lie
// in the same folder and not ones found through PATH.
QString program(const char* name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// The ASSERT only leaves this helper, because gtest's fatal assertions return from the function
// they stand in; the caller carries on with the failure recorded.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

/// qzserverd as its own process over a seeded SQLite test store, on a free loopback port.
class ServerProcess : public testing::Test {
protected:
    void SetUp() override {
        std::string skip;
        m_store = servertest::TestStore::create(Backend::Sqlite, &skip);
        ASSERT_TRUE(m_store);
        const QString settings = m_folder.filePath(QStringLiteral("qzserverd.ini"));
        // Port=0 lets the system choose a free port, so runs side by side do not collide. The real
        // port is read back from the server's output below.
        writeFile(settings, QStringLiteral("[Database]\nUrl=%1\n[Listen]\nAddress=127.0.0.1\n"
                                           "Port=0\n[Server]\nWorkers=2\n")
                                .arg(m_store->url())
                                .toUtf8());
        // waitForReadyRead watches only the current read channel, which is standard output by
        // default. Without this line the loop below would wait on the wrong stream.
        m_server.setReadChannel(QProcess::StandardError);
        m_server.start(program("qzserverd"), {QStringLiteral("--config"), settings});
        ASSERT_TRUE(m_server.waitForStarted());
        // It says its fingerprint (a self-signed pair for the first start), then its port.
        QString said;
        const QRegularExpression listening(QStringLiteral("listening on https://127.0.0.1:(\\d+)"));
        // Output can arrive in pieces, so it is gathered in one string and matched as a whole. The
        // 30 seconds apply to each wait, not to the whole start. When the loop ends, the text also
        // holds the fingerprint, which is printed before the port.
        while (!listening.match(said).hasMatch()) {
            ASSERT_TRUE(m_server.waitForReadyRead(30000)) << said.toStdString();
            said += QString::fromUtf8(m_server.readAllStandardError());
        }
        m_url = QStringLiteral("https://127.0.0.1:") + listening.match(said).captured(1);
        // 95 characters are 32 two-digit hex groups and the 31 colons between them: 64 + 31.
        const QRegularExpression fingerprint(QStringLiteral("fingerprint ([0-9A-F:]{95})"));
        ASSERT_TRUE(fingerprint.match(said).hasMatch()) << said.toStdString();
        m_fingerprint = fingerprint.match(said).captured(1);
        m_passwordFile = m_folder.filePath(QStringLiteral("pw"));
        // This is maker's password, and qzhostCall passes this file for whatever user it is given.
        // The closing newline is not part of the password, so signing in as maker needs it dropped
        // by the reader.
        writeFile(m_passwordFile, "maker-pw\n");
    }
    // A normal exit with code 0 is checked after every test, so a server that crashes while
    // serving or stopping fails the test even if its answers were right.
    void TearDown() override {
        m_server.terminate();
        EXPECT_TRUE(m_server.waitForFinished(30000));
        EXPECT_EQ(m_server.exitStatus(), QProcess::NormalExit) << "SIGTERM stops it cleanly";
        EXPECT_EQ(m_server.exitCode(), 0);
    }

    // The status is the exit code of qzhost. The tests below expect 0 for an answer, 1 when the
    // service refuses and 2 when no signed-in connection comes about.
    struct Outcome {
        int status;
        QString out;
        QString err;
    };
    // Runs one qzhost to its end with the server's fingerprint pinned. It uses EXPECT because a
    // function that returns a value cannot hold a fatal ASSERT.
    Outcome qzhostCall(const QString& service, const QString& params, const QString& user,
                       const QStringList& more = {}) {
        QProcess host;
        host.start(program("qzhost"),
                   QStringList{QStringLiteral("call"), service, params, QStringLiteral("--server"),
                               m_url, QStringLiteral("--server-fingerprint"), m_fingerprint,
                               QStringLiteral("--user"), user, QStringLiteral("--password-file"),
                               m_passwordFile} +
                       more);
        EXPECT_TRUE(host.waitForFinished(60000));
        return {host.exitCode(), QString::fromUtf8(host.readAllStandardOutput()),
                QString::fromUtf8(host.readAllStandardError())};
    }

    // Members are destroyed in reverse order, so the process object goes before the store and the
    // folder with its settings. Keep m_server declared after both.
    QTemporaryDir m_folder;
    std::unique_ptr<servertest::TestStore> m_store;
    QProcess m_server;
    QString m_url;
    QString m_fingerprint;
    QString m_passwordFile;
};

TEST_F(ServerProcess, QzhostCallPrintsWhatTheServiceAnswersInProcess) {
    const QString params = servertest::listParams(QStringLiteral("1,2"), true);
    const Outcome outcome =
        qzhostCall(QStringLiteral("QZTOVRIN_PLUS_LIST"), params, QStringLiteral("maker"));
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    // The expected text comes from calling the same service directly on the store the server uses,
    // so the test holds for whatever the seed data contains. qzhost adds only the result line and
    // a final newline.
    const servertest::Reply local =
        m_store->call(QStringLiteral("maker"), QStringLiteral("QZTOVRIN_PLUS_LIST"), params);
    EXPECT_EQ(outcome.out, QStringLiteral("result 0\n") + local.data + u'\n');
}

// Maker signs in but may not review book 1, so the service itself refuses: status 1. Checker is
// then tried with maker's password and never gets as far as the service: status 2.
TEST_F(ServerProcess, QzhostCallGivesTheRefusalAndTheSignInFailureTheirStatus) {
    const Outcome refused = qzhostCall(QStringLiteral("QZTOVRIN_PLUS_VERIFY"),
                                       servertest::reviewParams(3), QStringLiteral("maker"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("没有账套 1 的复核权限")))
        << refused.err.toStdString();

    const Outcome noLogin =
        qzhostCall(QStringLiteral("QZTOVRIN_PLUS_LIST"),
                   servertest::listParams(QStringLiteral("1"), true), QStringLiteral("checker"));
    EXPECT_EQ(noLogin.status, 2);
    EXPECT_TRUE(noLogin.err.contains(QStringLiteral("操作员或密码错误")))
        << noLogin.err.toStdString();
}

// Builds its own command line because qzhostCall always passes the pin. The refusal must print the
// server's fingerprint, which is the value an operator needs for --server-fingerprint.
TEST_F(ServerProcess, QzhostRefusesTheServerWithoutAPinOrCa) {
    QProcess host;
    host.start(program("qzhost"),
               {QStringLiteral("call"), QStringLiteral("QZTOVRIN_PLUS_LIST"),
                servertest::listParams(QStringLiteral("1"), true), QStringLiteral("--server"),
                m_url, QStringLiteral("--user"), QStringLiteral("maker"),
                QStringLiteral("--password-file"), m_passwordFile});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(host.readAllStandardError()).contains(m_fingerprint));
}

/// Types into the login dialog and presses its OK button, as an operator does.
void typeAndLogIn(QWidget* dialog, const QString& user, const QString& password) {
    auto* userEdit = dialog->findChild<QLineEdit*>(QStringLiteral("edtUser"));
    auto* passwordEdit = dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
    // Only the user name is cleared; otherwise a second call would type "checkerchecker". The
    // password field is typed into as it stands, so a retry works only if the dialog leaves no old
    // text there to be added to.
    userEdit->clear();
    QTest::keyClicks(userEdit, user);
    QTest::keyClicks(passwordEdit, password);
    // click() runs the connected handlers before it returns, which is why the caller can read the
    // message label straight afterwards.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

class HostOverServer : public ServerdTest {};

TEST_P(HostOverServer, TheLoginDialogSignsInAndTheHostServicesCallTheServer) {
    QString error;
    auto host = qzhost::HostSession::connect(server->endpoint(), &error);
    ASSERT_TRUE(host) << error.toStdString();
    QString shownError;
    // The driver has to be in place before Execute, which does not return until the dialog is
    // finished. One run makes two attempts, which shows that a wrong password leaves the dialog
    // usable.
    vcl::ScopedModalDriver driver([&](QWidget* dialog) {
        typeAndLogIn(dialog, QStringLiteral("checker"), QStringLiteral("wrong"));
        shownError = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        typeAndLogIn(dialog, QStringLiteral("checker"), QStringLiteral("checker-pw"));
        // Passes on the dialog's own result instead of a fixed Accepted, so a failed second
        // sign-in cannot pass for a success.
        return static_cast<QDialog*>(dialog)->result();
    });
    qzhost::LoginDialog dialog(host->session(), {});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(shownError, QStringLiteral("操作员或密码错误"));
    // Comes after the sign-in, since the services answer for the signed-in operator, and before
    // InstalledHostServices is read.
    host->installHostServices(1);

    const qz::HostServices& services = qz::InstalledHostServices();
    // A session of the same operator on the server's own store gives the expected values; each
    // remote answer is compared with it.
    qzserver::Session& local = server->store().session(QStringLiteral("checker"));
    EXPECT_EQ(services.currentUserID(), local.currentUserID());
    EXPECT_EQ(services.formGrant(nullptr), local.formGrant());
    EXPECT_EQ(services.bookGrant(1), local.bookGrant(1));
    // A literal 0 for a book checker has no grant on, so the check does not rest on two sides
    // merely agreeing.
    EXPECT_EQ(services.bookGrant(3), 0);
    // The two sides return different entry types, so both are flattened to "code=caption" strings.
    // The comparison covers order as well as content, and the later isEmpty check keeps two empty
    // lists from passing.
    QStringList remoteBooks;
    for (const qz::DictionaryEntry& entry : services.dictionary(qzserver::kUserBooks.toString()))
        remoteBooks.append(entry.code + u'=' + entry.caption);
    QStringList localBooks;
    for (const qzserver::CodeCaption& entry : local.dictionary(qzserver::kUserBooks.toString()))
        localBooks.append(entry.code + u'=' + entry.caption);
    EXPECT_EQ(remoteBooks, localBooks);
    EXPECT_FALSE(remoteBooks.isEmpty());

    QString data;
    // The stamp of record 2's pending change is read before the review, which uses that change up.
    const QString review = servertest::reviewParams(2, servertest::pendingStamp(local, 2));
    EXPECT_EQ(services.businessMethod(QStringLiteral("QZTOVRIN_PLUS_VERIFY"), review, data, error),
              0)
        << error.toStdString();
    // The same review is repeated directly on the store. It is refused because record 2 has no
    // change waiting any more, so the first call must have changed the server's data.
    EXPECT_EQ(server->store()
                  .call(QStringLiteral("checker"), QStringLiteral("QZTOVRIN_PLUS_VERIFY"), review)
                  .error,
              QStringLiteral("记录 2 没有等待复核的改动"))
        << "the review went through the server";
}

INSTANTIATE_TEST_SUITE_P(BothBackends, HostOverServer, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());

} // namespace
} // namespace serverdtest
