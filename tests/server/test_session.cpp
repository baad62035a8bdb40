// Logging in, rights, dictionaries and the database date of a session; opening stores.

#include "QtPrinters.h"
#include "ServerFixture.h"
#include "qzserver/DemoSeed.h"
#include "qzserver/Passwords.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace servertest;
using qzserver::CodeCaption;

namespace {

using SessionTest = ServerTest;

TEST_P(SessionTest, LoginChecksThePasswordAndNamesTheOperator) {
    qzserver::Session session(store->database());
    QString error;
    EXPECT_FALSE(session.login("checker", "maker-pw", &error));
    EXPECT_EQ(error, "操作员或密码错误");
    EXPECT_FALSE(session.login("nobody", "nobody-pw", &error));
    EXPECT_EQ(error, "操作员或密码错误");
    EXPECT_EQ(session.currentUserID(), 0);

    const std::optional<qzserver::Operator> who = session.login("checker", "checker-pw", &error);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->id, 2);
    EXPECT_EQ(who->name, "复核员");
    EXPECT_EQ(session.currentUserID(), 2);

    // A failed login later keeps the operator who is logged in.
    EXPECT_FALSE(session.login("maker", "wrong"));
    EXPECT_EQ(session.currentUserID(), 2);
    session.logout();
    EXPECT_EQ(session.currentUserID(), 0);
}

// Timing is not measured (a test must not depend on the machine's speed); the work is counted
// instead: both refusals check exactly one Argon2id hash, also the first login of the process,
// because the session made the hash that unknown names are checked against beforehand.
TEST_P(SessionTest, UnknownLoginAndWrongPasswordCostTheSameWork) {
    qzserver::Session session(store->database());
    const auto workOf = [&](const char* login, const char* password) {
        const quint64 before = qzserver::passwordComputations();
        EXPECT_FALSE(session.login(login, password));
        return qzserver::passwordComputations() - before;
    };
    const quint64 unknownName = workOf("nobody", "nobody-pw");
    const quint64 wrongPassword = workOf("checker", "maker-pw");
    EXPECT_EQ(unknownName, 1u);
    EXPECT_EQ(wrongPassword, 1u);
}

TEST_P(SessionTest, RightsPerAccountSetAndPerWindow) {
    qzserver::Session& maker = store->session("maker");
    EXPECT_EQ(maker.bookGrant(1), 3);
    EXPECT_EQ(maker.bookGrant(3), 0);
    EXPECT_EQ(maker.bookGrant(99), 0);
    EXPECT_EQ(maker.formGrant(), 3);
    EXPECT_EQ(maker.formGrant("ANOTHER_WINDOW"), 0);
    EXPECT_EQ(store->session("checker").formGrant(qzserver::Session::moduleWindow()), 7);
    EXPECT_EQ(store->session("viewer").formGrant(), 0);
}

TEST_P(SessionTest, DictionariesAnswerForTheOperator) {
    qzserver::Session& maker = store->session("maker");
    EXPECT_EQ(maker.dictionary("用户账套"),
              QList<CodeCaption>({{"1", "复核账套"}, {"2", "直改账套"}}));
    EXPECT_EQ(maker.dictionary("基金账套"), maker.dictionary("用户账套"));
    EXPECT_TRUE(maker.dictionary("管理账套").isEmpty());
    EXPECT_EQ(store->session("outsider").dictionary("管理账套"),
              QList<CodeCaption>({{"3", "专户账套"}}));

    const QList<CodeCaption> users = maker.dictionary("用户列表");
    ASSERT_EQ(users.size(), 6);
    EXPECT_EQ(users[0], (CodeCaption{"1", "制单员"}));
    EXPECT_EQ(users[5], (CodeCaption{"6", "二号复核员"}));
    EXPECT_TRUE(maker.dictionary("没有的字典").isEmpty());
}

TEST_P(SessionTest, DatabaseDateIsTheDatabasesClock) {
    qzserver::Session anonymous(store->database());
    const QDateTime date = anonymous.databaseDate();
    ASSERT_TRUE(date.isValid());
    EXPECT_LE(std::abs(date.daysTo(QDateTime::currentDateTime())), 1);
}

TEST_P(SessionTest, AnotherConnectionSeesCommittedChanges) {
    const Reply added = call("maker", "QZTOVRIN_PLUS_ADD", saveParams({}));
    ASSERT_GT(added.code, 0) << added.error.toStdString();

    std::unique_ptr<qzserver::Database> other = qzserver::Database::open(store->url());
    ASSERT_TRUE(other);
    qzserver::Session session(*other);
    ASSERT_TRUE(session.login("checker", "checker-pw"));
    QString data, error;
    EXPECT_EQ(session.businessMethod("QZTOVRIN_PLUS_VERIFY",
                                     reviewParams(added.code, pendingStamp(session, added.code)),
                                     data, error),
              0)
        << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, SessionTest, testing::ValuesIn(kBackends), BackendName());

// ---- Opening stores -----------------------------------------------------------------------

TEST(DatabaseTest, ANewSqliteFileIsCreatedEmptyAndKeepsItsDataWhenReopened) {
    QTemporaryDir folder;
    const QString path = folder.filePath("new.db");
    {
        std::unique_ptr<qzserver::Database> database = qzserver::Database::open(path);
        ASSERT_TRUE(database);
        EXPECT_EQ(database->kind(), qzserver::BackendKind::Sqlite);
        EXPECT_TRUE(database->isEmpty());
        QString error;
        ASSERT_TRUE(qzserver::loadSeed(*database, QZ_TEST_SEED_FILE,
                                       qzserver::PasswordCost::Minimal, &error))
            << error.toStdString();
        // A seed goes only into an empty store.
        EXPECT_FALSE(qzserver::loadSeed(*database, QZ_TEST_SEED_FILE,
                                        qzserver::PasswordCost::Minimal, &error));
        EXPECT_TRUE(error.contains("新数据库")) << error.toStdString();
    }
    std::unique_ptr<qzserver::Database> reopened = qzserver::Database::open(path);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->isEmpty());
}

TEST(DatabaseTest, AStoreOfANewerProgramIsRefused) {
    QTemporaryDir folder;
    const QString path = folder.filePath("newer.db");
    {
        std::unique_ptr<qzserver::Database> database = qzserver::Database::open(path);
        ASSERT_TRUE(database);
        database->connection().executeScript(
            "UPDATE qz_meta SET vc_value = '99' WHERE vc_key = 'schema_version'");
    }
    QString error;
    EXPECT_FALSE(qzserver::Database::open(path, &error));
    EXPECT_TRUE(error.contains("版本 99")) << error.toStdString();
}

TEST(DatabaseTest, AnUnreachableServerIsReportedWithoutThePassword) {
    QString error;
    EXPECT_FALSE(qzserver::Database::open(
        "postgresql://someone:s3cret-word@127.0.0.1:1/nowhere?connect_timeout=2", &error));
    EXPECT_TRUE(error.contains("无法连接 PostgreSQL 数据库")) << error.toStdString();
    EXPECT_FALSE(error.contains("s3cret-word"));
}

TEST(DatabaseTest, AnUnwritableFileIsReported) {
    QString error;
    EXPECT_FALSE(qzserver::Database::open("/nonexistent-folder/store.db", &error));
    EXPECT_TRUE(error.contains("无法创建数据库文件 /nonexistent-folder/store.db"))
        << error.toStdString();
}

// The store holds password hashes and every record: other local users may not read it, nor its
// write-ahead log and shared-memory index, whatever the process's umask lets through.
TEST(DatabaseTest, ANewStoreAndItsLogFilesAreForTheOwnerOnly) {
    const mode_t previous = ::umask(0);
    QTemporaryDir folder;
    const QString path = folder.filePath("store.db");
    std::unique_ptr<qzserver::Database> database = qzserver::Database::open(path);
    ::umask(previous);
    ASSERT_TRUE(database);
    for (const QString& file : {path, path + "-wal", path + "-shm"}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file.toStdString();
    }
}

} // namespace
