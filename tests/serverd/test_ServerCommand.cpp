// qzserverd's commands as an administrator runs them: the audit check, the certificate's
// fingerprint, and the refusal of a settings file others may read.

#include "../server/ServerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// One finished run: the exit status and both streams decoded as UTF-8. The streams stay apart so
// that a test can tell a report on standard output from a refusal on standard error.
struct CommandRun {
    int status;
    QString out;
    QString err;
};

// The child process and m_store work on the same database: SetUp writes the store's URL into the
// settings file, so what the test does through m_store is what the command sees, and the other way
// round.
class ServerCommand : public testing::Test {
protected:
    void SetUp() override {
        std::string skip;
        m_store = servertest::TestStore::create(servertest::Backend::Sqlite, &skip);
        ASSERT_TRUE(m_store);
        m_settings = m_folder.filePath(QStringLiteral("qzserverd.ini"));
        QFile file(m_settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Database]\nUrl=%1\n").arg(m_store->url()).toUtf8());
        file.close();
        // The program refuses a settings file others may read, and the process's umask may have
        // left group or other bits on the new file. Without this line the runs that should succeed
        // could be refused.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // Runs the program that lies beside the test binary and appends --config, so a test passes
    // just its own command. It blocks for up to 60 seconds; a timeout is a non-fatal failure, so a
    // result is still returned.
    CommandRun qzserverd(const QStringList& arguments) {
        QProcess process;
        process.start(QDir(QCoreApplication::applicationDirPath()).filePath("qzserverd"),
                      arguments + QStringList{QStringLiteral("--config"), m_settings});
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir m_folder;
    std::unique_ptr<servertest::TestStore> m_store;
    QString m_settings;
};

TEST_F(ServerCommand, VerifyAuditNamesTheRowChangedByHand) {
    // The stamp has to be fetched first because the review call passes it back. That call must
    // succeed: the check below expects exactly one audit row.
    const QString stamp = m_store->pendingStamp(QStringLiteral("checker"), 2);
    ASSERT_EQ(m_store
                  ->call(QStringLiteral("checker"), QStringLiteral("QZTOVRIN_PLUS_VERIFY"),
                         servertest::reviewParams(2, stamp))
                  .code,
              0);
    const CommandRun intact = qzserverd({QStringLiteral("verify-audit")});
    EXPECT_EQ(intact.status, 0) << intact.err.toStdString();
    EXPECT_TRUE(intact.out.startsWith(QStringLiteral("审计记录完整：共 1 行")))
        << intact.out.toStdString();

    // The trigger is dropped before the UPDATE in the same script, so that row 1 can be altered in
    // place. The check must then exit with 1 and name that row on standard error.
    m_store->database().connection().executeScript(
        QStringLiteral("DROP TRIGGER qz_audit_no_update;"
                       "UPDATE qz_audit SET l_user = 1 WHERE l_id = 1;"));
    const CommandRun broken = qzserverd({QStringLiteral("verify-audit")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("第 1 行"))) << broken.err.toStdString();
}

TEST_F(ServerCommand, AdminAddsAnOperatorWhoCanThenSignIn) {
    const QString passwordFile = m_folder.filePath(QStringLiteral("pw"));
    QFile file(passwordFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file ends in a line feed but the login below uses the password without it, so the
    // command has to leave the line end out of the password.
    file.write("newcomer-pw\n");
    file.close();
    const CommandRun added = qzserverd({QStringLiteral("admin"), QStringLiteral("add-operator"),
                                        QStringLiteral("newcomer"), QStringLiteral("新人"),
                                        QStringLiteral("--password-file"), passwordFile});
    EXPECT_EQ(added.status, 0) << added.err.toStdString();
    // Signing in through the test's own database object shows that the child process really stored
    // the operator.
    qzserver::Session session(m_store->database());
    QString error;
    EXPECT_TRUE(session.login(QStringLiteral("newcomer"), QStringLiteral("newcomer-pw"), &error))
        << error.toStdString();
}

TEST_F(ServerCommand, APasswordTypedOnTheCommandLineIsNotEchoed) {
    const CommandRun refused = qzserverd({QStringLiteral("--password=hunter2")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_FALSE(refused.err.contains(QStringLiteral("hunter2"))) << refused.err.toStdString();
}

TEST_F(ServerCommand, RefusesASettingsFileOthersMayRead) {
    // SetUp left a file that is accepted, so the added read bit is the only thing that can cause
    // this refusal.
    QFile::setPermissions(m_settings, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const CommandRun refused = qzserverd({QStringLiteral("verify-audit")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("chmod 600"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
}

} // namespace
