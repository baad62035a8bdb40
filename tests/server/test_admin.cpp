// The administration commands on a store without demo data: the first administrator, operators,
// account sets, funds and rights, password resets, each audited; and the requests they refuse,
// each with its reason and nothing written.

#include "ParamName.h"
#include "QtPrinters.h"
#include "ServerFixture.h"
#include "admin/AdminCommand.h"
#include "audit/AuditChain.h"
#include "backend/Transaction.h"

#include <QFile>
#include <QTemporaryDir>

using namespace servertest;
using qzserver::admin::runAdminCommand;

namespace {

/// Runs administration commands on a store, with passwords from files it writes.
class Administration {
public:
    // Keeps only a reference, so the store has to outlive this object.
    explicit Administration(TestStore& store) : m_store(store) {}

    struct Outcome {
        int status;
        QString out;
        QString err;
    };
    // Each call gets streams of its own, so an outcome holds what that one command printed and
    // nothing from earlier ones. The password reader ignores the prompt text it is handed and
    // answers with whatever prompted() last set.
    Outcome run(const QStringList& arguments) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        qzserver::admin::AdminIo io{outStream, errStream, [this](const QString&) {
                                        return m_prompted;
                                    }};
        const int status = runAdminCommand(m_store.database(), arguments, io);
        outStream.flush();
        errStream.flush();
        return {status, out, err};
    }
    /// A file holding `password` on its first line.
    QString passwordFile(const QString& password) {
        // The counter makes the names pw1, pw2 and so on, so a second password file never
        // overwrites one whose path is already in an argument list.
        const QString path = m_folder.filePath(QStringLiteral("pw%1").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when `file` goes out of scope on return, so the password is on disk
        // before a command opens the path.
        file.write(password.toUtf8() + "\n");
        return path;
    }
    /// What the prompt answers.
    void prompted(std::optional<QString> password) { m_prompted = std::move(password); }

private:
    TestStore& m_store;
    // Removed together with this object, so the paths from passwordFile() are good only as long as
    // it lives.
    QTemporaryDir m_folder;
    int m_files = 0;
    // Empty until prompted() is called, which a command sees as a prompt that gave no password;
    // the NoPasswordAtThePrompt row depends on that.
    std::optional<QString> m_prompted;
};

class AdminTest : public testing::TestWithParam<Backend> {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests use `store`
    // and `admin` without checking them.
    void SetUp() override {
        std::string skip;
        // The last argument, false, asks for a store without the demo data; the reason for a skip
        // comes back through the string.
        store = TestStore::create(GetParam(), &skip, false);
        if (!skip.empty())
            GTEST_SKIP() << skip;
        ASSERT_TRUE(store);
        admin = std::make_unique<Administration>(*store);
    }
    // A failure is recorded but does not stop the test; the message shows the whole command line
    // and what the command wrote to its error stream.
    void expectDone(const QStringList& arguments) {
        const Administration::Outcome outcome = admin->run(arguments);
        EXPECT_EQ(outcome.status, qzserver::admin::adminSucceeded)
            << arguments.join(u' ').toStdString() << ": " << outcome.err.toStdString();
    }
    // Returns the actions in the order they were written. On the way it checks that neither the
    // before nor the after text of a row holds "$argon2", the start of an encoded Argon2 hash, so
    // a test that calls this also checks that password hashes stay out of the audit table.
    QStringList auditedActions() {
        const auto statement = store->database().connection().prepare(
            "SELECT vc_action, vc_before, vc_after FROM qz_audit ORDER BY l_id");
        QStringList actions;
        while (statement->step()) {
            EXPECT_FALSE(statement->text(1).contains("$argon2"));
            EXPECT_FALSE(statement->text(2).contains("$argon2"));
            actions.append(statement->text(0));
        }
        return actions;
    }
    /// A store with an administrator, account set 1 with fund F1, and operator lisi.
    void buildSmallStore() {
        // The administrator has to come first: create-admin is refused once the store has an
        // operator. The account set in turn has to exist before a fund or a grant can refer to it.
        expectDone({"create-admin", "root", "管理员", "--password-file",
                    admin->passwordFile("root-password")});
        expectDone({"add-account-set", "1", "账套一", "--kind", "fund", "--review", "on"});
        expectDone({"add-fund", "1", "F1", "基金一"});
        // This answer stays in force for later commands until it is replaced. add-operator is
        // given no password file below, so it asks the prompt.
        admin->prompted(QStringLiteral("lisi-password"));
        expectDone({"add-operator", "lisi", "李四"});
        // Rights are a number from 0 to 7. The tests read the 3 back through bookGrant(1) and the
        // 7 of the next command through formGrant().
        expectDone({"grant-account-set", "lisi", "1", "3"});
        expectDone({"grant-window", "lisi", "7"});
    }
    // Declared before `admin`, so it is destroyed after it; `admin` holds a reference to this
    // store.
    std::unique_ptr<TestStore> store;
    std::unique_ptr<Administration> admin;
};

TEST_P(AdminTest, AStoreIsBuiltFromNothingAndEveryChangeIsAudited) {
    buildSmallStore();
    qzserver::Session lisi(store->database());
    ASSERT_TRUE(lisi.login("lisi", "lisi-password"));
    EXPECT_EQ(lisi.bookGrant(1), 3);
    EXPECT_EQ(lisi.formGrant(), 7);
    QString data, error;
    // Saving a record in fund F1 shows that the grants work in use and are not merely stored. It
    // also leaves the seventh audit row, "add".
    EXPECT_GT(lisi.businessMethod("QZTOVRIN_PLUS_ADD",
                                  saveParams({.fundcode = "F1", .verify = true}), data, error),
              0)
        << error.toStdString();

    // The administrator was made before the account set, so it sees none yet.
    qzserver::Session root(store->database());
    ASSERT_TRUE(root.login("root", "root-password"));
    EXPECT_EQ(root.bookGrant(1), 0);
    // create-admin gives the window rights by itself: no grant-window was run for root.
    EXPECT_EQ(root.formGrant(), 7);

    // The list is exact: six commands from buildSmallStore() and the one save. The two logins
    // leave no row.
    EXPECT_EQ(auditedActions(),
              QStringList({"admin:create-admin", "admin:add-account-set", "admin:add-fund",
                           "admin:add-operator", "admin:grant-account-set", "admin:grant-window",
                           "add"}));
    const Administration::Outcome check = admin->run({"verify-audit"});
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("共 7 行"))) << check.out.toStdString();
}

TEST_P(AdminTest, TheFirstAdministratorGetsEveryExistingAccountSet) {
    // The reverse of the order in buildSmallStore(): an account set can be added while there is no
    // operator at all, and create-admin then finds it.
    expectDone({"add-account-set", "4", "账套四", "--kind", "managed", "--review", "off"});
    expectDone({"create-admin", "root", "管理员", "--password-file",
                admin->passwordFile("root-password")});
    qzserver::Session root(store->database());
    ASSERT_TRUE(root.login("root", "root-password"));
    // Full rights, the top of the range 0 to 7, without a grant-account-set command.
    EXPECT_EQ(root.bookGrant(4), 7);
}

TEST_P(AdminTest, AResetPasswordReplacesTheOldOne) {
    buildSmallStore();
    admin->prompted(QStringLiteral("a-new-password"));
    expectDone({"reset-password", "lisi"});
    qzserver::Session lisi(store->database());
    // Both passwords are tried on one session, so a refused login must not keep the next one from
    // succeeding.
    EXPECT_FALSE(lisi.login("lisi", "lisi-password"));
    EXPECT_TRUE(lisi.login("lisi", "a-new-password"));
    EXPECT_EQ(auditedActions().last(), "admin:reset-password");
}

TEST_P(AdminTest, RevokingAnAccountSetHidesIt) {
    buildSmallStore();
    expectDone({"revoke-account-set", "lisi", "1"});
    qzserver::Session lisi(store->database());
    ASSERT_TRUE(lisi.login("lisi", "lisi-password"));
    // Revoking takes away the account set, not the login. Set 1 was the only one lisi had, so the
    // list of the user's account sets must now be empty.
    EXPECT_EQ(lisi.bookGrant(1), 0);
    EXPECT_TRUE(lisi.dictionary(QStringLiteral("用户账套")).isEmpty());
}

// In the table, status 2 stands for a command line that cannot be taken as a command (unknown word
// or option, too few words, a password in the arguments) and 1 for a well-formed command whose
// values or store rule it out.
struct AdminRefusal {
    std::string name;
    // "@good" and "@short" stand for password files. The test puts real paths in their place,
    // because the folder exists only while a test runs.
    QStringList arguments;
    int status;
    // UTF-8 text that has to occur somewhere in the error output; it need not be the whole
    // message.
    const char* reason;
    /// A text that must not appear in anything printed.
    const char* secret = nullptr;
};

// The rows assume the store the test prepares: administrator root, account set 1 with fund F1, and
// operator lisi. Root was created before set 1 and so has no right to revoke there; rights of 8
// are one past the largest value, 7.
const AdminRefusal kAdminRefusals[] = {
    {"SecondFirstAdministrator",
     {"create-admin", "boss", "老板", "--password-file", "@good"},
     1,
     "数据库已有操作员"},
    {"OperatorTwice",
     {"add-operator", "lisi", "又一个李四", "--password-file", "@good"},
     1,
     "操作员 lisi 已存在"},
    {"ShortPassword",
     {"add-operator", "wangwu", "王五", "--password-file", "@short"},
     1,
     "密码至少 8 个字符"},
    {"MissingPasswordFile",
     {"add-operator", "wangwu", "王五", "--password-file", "/nonexistent/pw"},
     1,
     "无法读取密码文件"},
    {"NoPasswordAtThePrompt", {"add-operator", "wangwu", "王五"}, 1, "没有读到密码"},
    {"PasswordOnTheCommandLine",
     {"add-operator", "wangwu", "王五", "--password", "hunter2pass"},
     2,
     "密码不从命令行读取",
     "hunter2pass"},
    {"PasswordGluedToItsOption",
     {"reset-password", "lisi", "--password=hunter2pass"},
     2,
     "密码不从命令行读取",
     "hunter2pass"},
    {"LoginWithABlank",
     {"add-operator", "wang wu", "王五", "--password-file", "@good"},
     1,
     "不能含空白"},
    {"NameWithATerminalEscape",
     {"add-operator", "wangwu", "王\x1b]0;x\x07五", "--password-file", "@good"},
     1,
     "姓名含控制字符 U+001B"},
    {"UnknownOperator", {"grant-account-set", "nobody", "1", "3"}, 1, "没有操作员 nobody"},
    {"RightsBeyondTheBits", {"grant-account-set", "lisi", "1", "8"}, 1, "权限须为 0 至 7 的整数"},
    {"UnknownAccountSet", {"grant-account-set", "lisi", "9", "3"}, 1, "没有账套 9"},
    {"AccountSetTwice",
     {"add-account-set", "1", "再一个", "--kind", "fund", "--review", "on"},
     1,
     "账套 1 已存在"},
    {"AccountSetOfNoKind",
     {"add-account-set", "2", "账套二", "--kind", "bank", "--review", "on"},
     2,
     "--kind 须为 fund 或 managed"},
    {"FundTwice", {"add-fund", "1", "F1", "同一个"}, 1, "账套 1 已有基金 F1"},
    {"RevokeOfNothing", {"revoke-account-set", "root", "1"}, 1, "本来就看不到账套 1"},
    {"UnknownCommand", {"drop-everything"}, 2, "未知的管理命令 drop-everything"},
    {"TooFewWords", {"add-fund", "1", "F2"}, 2, "用法：admin add-fund"},
    {"UnknownOption", {"grant-window", "lisi", "7", "--force", "yes"}, 2, "未知的选项 --force"},
};

class AdminRefusalTest : public testing::TestWithParam<std::tuple<Backend, AdminRefusal>> {};

TEST_P(AdminRefusalTest, IsRefusedWithItsReasonAndChangesNothing) {
    const auto& [backend, row] = GetParam();
    std::string skip;
    std::unique_ptr<TestStore> store = TestStore::create(backend, &skip, false);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);
    Administration admin(*store);
    const auto prepare = [&](const QStringList& arguments) {
        // ASSERT_EQ returns from the lambda only, so a failed preparation is reported but the test
        // body goes on.
        ASSERT_EQ(admin.run(arguments).status, 0) << arguments.join(u' ').toStdString();
    };
    prepare({"create-admin", "root", "管理员", "--password-file", admin.passwordFile("root-pass")});
    prepare({"add-account-set", "1", "账套一", "--kind", "fund", "--review", "on"});
    prepare({"add-fund", "1", "F1", "基金一"});
    prepare({"add-operator", "lisi", "李四", "--password-file", admin.passwordFile("lisi-pass")});
    QStringList arguments = row.arguments;
    // The files are written here, before the snapshot. "short" has five characters, under the
    // minimum of eight.
    for (QString& word : arguments) {
        if (word == u"@good")
            word = admin.passwordFile(QStringLiteral("good-password"));
        else if (word == u"@short")
            word = admin.passwordFile(QStringLiteral("short"));
    }

    // Taken after the preparation, so the comparison at the end covers exactly the refused command
    // and catches a change made before the refusal.
    const QString before = store->snapshot();
    const Administration::Outcome outcome = admin.run(arguments);
    EXPECT_EQ(outcome.status, row.status) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(row.reason))) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    // Looking at the error output is enough, since the check above already requires the normal
    // output to be empty.
    if (row.secret) {
        EXPECT_FALSE(outcome.err.contains(QString::fromUtf8(row.secret)));
    }
    EXPECT_EQ(store->snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminTest, testing::ValuesIn(kBackends), BackendName());
INSTANTIATE_TEST_SUITE_P(Cases, AdminRefusalTest,
                         testing::Combine(testing::ValuesIn(kBackends),
                                          testing::ValuesIn(kAdminRefusals)),
                         [](const auto& row) {
                             // Back end and row name together make each test name unique.
                             // GoogleTest allows only letters, digits and underscores in it, so
                             // row names must keep to those.
                             return backendName(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param).name;
                         });

} // namespace
