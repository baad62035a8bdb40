/*
 * Turns the words of one administration command into checked changes of the store and answers with
 * an exit status. runAdminCommand looks the command up in kCommands, splits the remaining words
 * into positional arguments and options, wraps them in a Run and calls the command's function
 * inside a transaction. A function that changes something first checks its arguments, then reads
 * what is stored, writes, adds an audit row through Run::audit and reports one line. Refusals
 * travel as exceptions: UsageError for a command line that cannot be followed, ServiceError for a
 * request the store's state or the texts forbid.
 */
#include "admin/AdminCommand.h"

#include "audit/AuditChain.h"
#include "audit/RecordAudit.h"
#include "backend/Transaction.h"
#include "qzserver/Passwords.h"
#include "qzserver/ServerTypes.h"
#include "qzserver/Session.h"
#include "services/Directory.h"
#include "services/SafeText.h"
#include "services/ServiceError.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <iterator>
#include <limits>

namespace qzserver::admin {
namespace {

// These lengths are compared with QString::size, which counts UTF-16 units, so a character outside
// the basic plane counts as two.
constexpr int kMaxLoginLength = 64;
constexpr int kMaxNameLength = 100;
constexpr int kMaxFundCodeLength = 32;
constexpr int kMaxFundNameLength = 200;
constexpr int kMinPasswordLength = 8;
// Also the upper bound of the rights argument in the grant commands: 1 + 2 + 4 = 7. The lower
// bound there is 0, a grant that lets the operator see without changing.
constexpr int kAllRights = grantEdit | grantDelete | grantReview;

/// A command line that cannot be followed (exit adminUsage).
class UsageError : public std::runtime_error {
public:
    // The base class holds a UTF-8 copy of the reason for handlers that know just std::exception;
    // m_reason keeps the original text for the error stream.
    explicit UsageError(const QString& reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// Options that take a value.
const char* const kValueOptions[] = {"--password-file", "--kind", "--review", "--window"};

// The positional words keep their order. Options are keyed by their full name with the dashes, and
// a repeated option replaces its earlier value.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> options;
};

// Sorts the words after the command's name. For example `7 Alpha --kind fund --review on` gives
// the positional words 7 and Alpha and the options --kind = fund and --review = on. How many
// positional words a command needs is checked by the caller.
Arguments splitArguments(const QStringList& words) {
    Arguments arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // This test has to stand before the one for unknown options, whose message repeats the
        // word and would show the password in `--password=…`.
        if (word == u"--password" || word.startsWith(QLatin1String("--password="))) {
            // What follows "=" is a password: it is never repeated.
            throw UsageError(QStringLiteral("密码不从命令行读取：请用 --password-file 文件，"
                                            "或不给出而在提示时输入"));
        }
        if (!word.startsWith(QLatin1String("--"))) {
            arguments.positional.append(word);
            continue;
        }
        // The whole word is compared, so a value has to follow as a word of its own: `--kind=fund`
        // counts as an unknown option.
        const bool known =
            std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                        [&](const char* name) { return word == QLatin1String(name); });
        if (!known)
            throw UsageError(QStringLiteral("未知的选项 %1").arg(echoed(word.left(64))));
        if (i + 1 >= words.size())
            throw UsageError(QStringLiteral("选项 %1 需要一个值").arg(word));
        // The next word is taken as the value whatever it looks like, even if it starts with "--",
        // and the increment keeps it from being read again as an option or a positional word.
        arguments.options.insert(word, words.at(++i));
    }
    return arguments;
}

// Answers the value unchanged or throws. Trimming serves the test for emptiness alone: a text of
// blanks is refused, but blanks around a name are kept and stored.
QString checkedText(const QString& value, const QString& what, int maxLength) {
    if (value.trimmed().isEmpty())
        throw ServiceError(QStringLiteral("%1不能为空").arg(what));
    if (const std::optional<ControlCharacter> found = firstControlCharacter(value))
        throw ServiceError(
            QStringLiteral("%1含控制字符 %2，不能接受").arg(what, characterName(found->character)));
    if (value.size() > maxLength)
        throw ServiceError(QStringLiteral("%1过长（至多 %2 个字符）").arg(what).arg(maxLength));
    return value;
}

/// A text without blanks: a login name or a fund code.
QString checkedWord(const QString& value, const QString& what, int maxLength) {
    const QString word = checkedText(value, what, maxLength);
    for (const QChar c : word) {
        // QChar::isSpace knows the Unicode blanks too, so an ideographic space (U+3000) inside a
        // login name is refused like a plain one.
        if (c.isSpace())
            throw ServiceError(QStringLiteral("%1“%2”不能含空白").arg(what, echoed(word)));
    }
    return word;
}

QString checkedLogin(const QString& value) {
    return checkedWord(value, QStringLiteral("登录名"), kMaxLoginLength);
}

// Accepts a number solely in the form QString::number would write it. "007" parses as 7, but "7"
// differs from "007", so it is refused; "+7" and "-0" fail in the same way. Both bounds are
// inclusive.
qint64 checkedNumber(const QString& value, const QString& what, qint64 minimum, qint64 maximum) {
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum || QString::number(number) != value)
        throw ServiceError(QStringLiteral("%1须为 %2 至 %3 的整数，收到“%4”")
                               .arg(what)
                               .arg(minimum)
                               .arg(maximum)
                               .arg(echoed(value.left(40))));
    return number;
}

/// One command run: its arguments, the store's connection and the moment of the change.
class Run {
public:
    // The connection and the io are held by reference and must outlive the run; the arguments are
    // moved in.
    Run(Connection& connection, AdminIo& io, Arguments arguments)
        : m_connection(connection), m_io(io), m_arguments(std::move(arguments)) {}

    // The index needs no check here, because runAdminCommand has compared the number of positional
    // words with the command's entry in kCommands before it calls the function.
    const QString& argument(int index) const { return m_arguments.positional.at(index); }
    // An option that was not given answers an empty text, so one given with an empty value is
    // treated as absent.
    QString option(const char* name) const {
        return m_arguments.options.value(QString::fromLatin1(name));
    }
    Connection& connection() { return m_connection; }
    AdminIo& io() { return m_io; }

    // Binds the values in the order of the question marks, whose places count from 1 while the
    // list counts from 0. Whatever is not a QString is bound as a 64-bit integer, so the lists may
    // hold strings and integers alone: an empty QVariant would be stored as 0, not as NULL.
    void bindAll(Statement& statement, const QVariantList& values) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values[i].typeId() == QMetaType::QString)
                statement.bind(int(i) + 1, values[i].toString());
            else
                statement.bind(int(i) + 1, values[i].toLongLong());
        }
    }
    // For statements that answer no rows: a single step carries them out.
    void execute(const char* sql, const QVariantList& values = {}) {
        const auto statement = m_connection.prepare(QString::fromLatin1(sql));
        bindAll(*statement, values);
        statement->step();
    }
    /// The first column of the first row, or nothing.
    std::optional<qint64> number(const char* sql, const QVariantList& values = {}) {
        const auto statement = m_connection.prepare(QString::fromLatin1(sql));
        bindAll(*statement, values);
        // A NULL counts as nothing, just like a missing row. MAX over an empty table answers one
        // row holding NULL, and the callers that number new rows rely on getting nothing there,
        // which they turn into 0.
        if (!statement->step() || statement->isNull(0))
            return std::nullopt;
        return statement->integer(0);
    }

    // Finds the operator's number for a login name and throws when there is none, so callers can
    // use the result without a test.
    int userId(const QString& login) {
        const std::optional<qint64> id =
            number("SELECT l_id FROM qz_user WHERE vc_login = ?", {checkedLogin(login)});
        if (!id)
            throw ServiceError(QStringLiteral("没有操作员 %1").arg(echoed(login)));
        return int(*id);
    }
    int accountSet(const QString& text) {
        const int number =
            int(checkedNumber(text, QStringLiteral("账套号"), 1, std::numeric_limits<int>::max()));
        // The local `number` hides the member function of the same name, hence `this->`.
        if (!this->number("SELECT 1 FROM qz_book WHERE l_ztbh = ?", {number}))
            throw ServiceError(QStringLiteral("没有账套 %1").arg(number));
        return number;
    }

    /// A new password: from --password-file, else from the caller's prompt.
    QString newPassword(const QString& login) {
        // Answers the hash of the password, not the password itself, so the plain text does not
        // leave this function. An unset value means that nothing could be read, which gets a
        // message of its own; an empty password is refused below for its length.
        std::optional<QString> password;
        const QString file = option("--password-file");
        if (!file.isEmpty()) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly))
                throw ServiceError(
                    QStringLiteral("无法读取密码文件 %1：%2").arg(file, input.errorString()));
            // Takes the first line, at most 4096 bytes of it. Just the line ending is cut off
            // below, CR LF included; blanks at either end belong to the password.
            QString line = QString::fromUtf8(input.readLine(4096));
            while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                line.chop(1);
            password = line;
        } else if (m_io.readPassword) {
            // The caller may leave readPassword empty. Without a password file the value then
            // stays unset and the command is refused.
            password = m_io.readPassword(QStringLiteral("操作员 %1 的新密码: ").arg(login));
        }
        if (!password)
            throw ServiceError(QStringLiteral("没有读到密码"));
        if (password->size() < kMinPasswordLength)
            throw ServiceError(QStringLiteral("密码至少 %1 个字符").arg(kMinPasswordLength));
        if (firstControlCharacter(*password))
            throw ServiceError(QStringLiteral("密码不能含控制字符"));
        return hashPassword(*password);
    }

    /// Writes the change to the audit table.
    void audit(const QString& command, int accountSet, const QJsonObject& before,
               const QJsonObject& after) {
        // An empty object stands for "there was nothing" or "there is nothing now" and is written
        // as the JSON text null, so a creation has null before and a withdrawn grant has null
        // after.
        const auto text = [](const QJsonObject& object) {
            return object.isEmpty()
                       ? QStringLiteral("null")
                       : QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        };
        // Administration is rare: it waits for the chain and links what waits before its row.
        appendAudit(m_connection,
                    {0, Directory(m_connection).utcNow(), 0, QStringLiteral("admin:") + command, 0,
                     accountSet, text(before), text(after)},
                    ChainWait::Always);
    }

    void report(const QString& line) { m_io.out << line << '\n'; }

private:
    Connection& m_connection;
    AdminIo& m_io;
    Arguments m_arguments;
};

// Stores a new operator without any rights and answers its number. Login and name must have been
// checked by the caller.
int addOperator(Run& run, const QString& login, const QString& name) {
    // Tested before the password is asked for, so nobody types one for a login that is already
    // taken.
    if (run.number("SELECT 1 FROM qz_user WHERE vc_login = ?", {login}))
        throw ServiceError(QStringLiteral("操作员 %1 已存在").arg(echoed(login)));
    // One more than the highest number in use: 1 in an empty table, 6 after 1, 2 and 5. Gaps are
    // not filled.
    const int id = int(run.number("SELECT MAX(l_id) FROM qz_user").value_or(0) + 1);
    run.execute("INSERT INTO qz_user (l_id, vc_login, vc_name, vc_pwhash) VALUES (?, ?, ?, ?)",
                {id, login, name, run.newPassword(login)});
    return id;
}

// The audit form of an operator. It carries neither password nor hash, and must stay so, because
// the audit table keeps it as text.
QJsonObject operatorJson(int id, const QString& login, const QString& name) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("login"), login},
            {QStringLiteral("name"), name}};
}

void createAdmin(Run& run) {
    // A single operator of whatever rights is enough to refuse. This command hands out full rights
    // without asking who calls it, so it is limited to a store nobody can log in to yet.
    if (run.number("SELECT 1 FROM qz_user LIMIT 1"))
        throw ServiceError(QStringLiteral("数据库已有操作员：第一个管理员只能在没有操作员的数据库中"
                                          "创建，其他操作员请用 add-operator"));
    const QString login = checkedLogin(run.argument(0));
    const QString name = checkedText(run.argument(1), QStringLiteral("姓名"), kMaxNameLength);
    const int id = addOperator(run, login, name);
    // Grants the account sets that exist at this moment; an empty qz_book adds no rows.
    // add-account-set writes no grants, so a set created later has to be granted to the
    // administrator with grant-account-set.
    run.execute("INSERT INTO qz_book_grant (l_user, l_ztbh, l_grant) SELECT ?, l_ztbh, ? FROM "
                "qz_book",
                {id, kAllRights});
    run.execute("INSERT INTO qz_form_grant (l_user, vc_form, l_grant) VALUES (?, ?, ?)",
                {id, Session::moduleWindow(), kAllRights});
    QJsonObject after = operatorJson(id, login, name);
    after.insert(QStringLiteral("rights"), kAllRights);
    run.audit(QStringLiteral("create-admin"), 0, {}, after);
    run.report(
        QStringLiteral("已创建管理员 %1（编号 %2），拥有全部账套和窗口权限").arg(login).arg(id));
}

// Unlike create-admin this works on a store that has operators already and writes no grant rows;
// rights follow through the grant commands.
void createOperator(Run& run) {
    const QString login = checkedLogin(run.argument(0));
    const QString name = checkedText(run.argument(1), QStringLiteral("姓名"), kMaxNameLength);
    const int id = addOperator(run, login, name);
    run.audit(QStringLiteral("add-operator"), 0, {}, operatorJson(id, login, name));
    run.report(QStringLiteral("已创建操作员 %1（编号 %2），尚无任何权限").arg(login).arg(id));
}

void resetPassword(Run& run) {
    const QString login = checkedLogin(run.argument(0));
    // The operator is looked up before newPassword runs, so an unknown login is refused without a
    // prompt.
    const int id = run.userId(login);
    run.execute("UPDATE qz_user SET vc_pwhash = ? WHERE l_id = ?", {run.newPassword(login), id});
    // The audit row says that the password was reset and for whom; the word "reset" stands where
    // the value would be.
    QJsonObject after{{QStringLiteral("id"), id},
                      {QStringLiteral("login"), login},
                      {QStringLiteral("password"), QStringLiteral("reset")}};
    run.audit(QStringLiteral("reset-password"), 0, {}, after);
    run.report(QStringLiteral("已重设操作员 %1 的密码").arg(login));
}

// Answers the place of the value in `words`, counted from 0 and compared with its case. An option
// that was not given arrives as an empty text, is not found and ends as a usage error, which makes
// the options read through here mandatory.
int choice(const QString& value, const char* option, const QStringList& words) {
    const qsizetype index = words.indexOf(value);
    if (index < 0)
        throw UsageError(QStringLiteral("%1 须为 %2")
                             .arg(QLatin1String(option), words.join(QStringLiteral(" 或 "))));
    return int(index);
}

void addAccountSet(Run& run) {
    const int number = int(checkedNumber(run.argument(0), QStringLiteral("账套号"), 1,
                                         std::numeric_limits<int>::max()));
    const QString name = checkedText(run.argument(1), QStringLiteral("账套名称"), kMaxNameLength);
    // The stored kind counts from 1: fund is 1, managed is 2. The review flag counts from 0: off
    // is 0, on is 1. The order of the words is therefore part of the stored data and must not
    // change.
    const int kind = 1 + choice(run.option("--kind"), "--kind", {"fund", "managed"});
    const int review = choice(run.option("--review"), "--review", {"off", "on"});
    if (run.number("SELECT 1 FROM qz_book WHERE l_ztbh = ?", {number}))
        throw ServiceError(QStringLiteral("账套 %1 已存在").arg(number));
    run.execute("INSERT INTO qz_book (l_ztbh, vc_name, l_kind, l_review) VALUES (?, ?, ?, ?)",
                {number, name, kind, review});
    run.audit(QStringLiteral("add-account-set"), number, {},
              {{QStringLiteral("ztbh"), number},
               {QStringLiteral("name"), name},
               {QStringLiteral("kind"), kind},
               {QStringLiteral("review"), review}});
    run.report(QStringLiteral("已创建账套 %1 %2").arg(number).arg(name));
}

void addFund(Run& run) {
    const int accountSet = run.accountSet(run.argument(0));
    const QString code =
        checkedWord(run.argument(1), QStringLiteral("基金代码"), kMaxFundCodeLength);
    const QString name =
        checkedText(run.argument(2), QStringLiteral("基金名称"), kMaxFundNameLength);
    // A fund code is unique within its account set, so the same code may appear in another one.
    if (run.number("SELECT 1 FROM qz_fund WHERE l_ztbh = ? AND vc_fundcode = ?",
                   {accountSet, code}))
        throw ServiceError(QStringLiteral("账套 %1 已有基金 %2").arg(accountSet).arg(echoed(code)));
    // Puts the fund last in its account set: after a highest order of 3 it gets 4, and the first
    // fund gets 1.
    const qint64 order =
        run.number("SELECT MAX(l_order) FROM qz_fund WHERE l_ztbh = ?", {accountSet}).value_or(0) +
        1;
    run.execute(
        "INSERT INTO qz_fund (l_ztbh, vc_fundcode, vc_fundname, l_order) VALUES (?, ?, ?, ?)",
        {accountSet, code, name, order});
    run.audit(QStringLiteral("add-fund"), accountSet, {},
              {{QStringLiteral("ztbh"), accountSet},
               {QStringLiteral("code"), code},
               {QStringLiteral("name"), name}});
    run.report(QStringLiteral("已在账套 %1 中加入基金 %2 %3").arg(accountSet).arg(code, name));
}

QJsonObject grantJson(const QString& login, const QString& whereKey, const QJsonValue& where,
                      std::optional<qint64> rights) {
    // No grant and a grant of 0 are different states. The first gives an empty object, which audit
    // writes as null; the second gives an object with rights 0.
    if (!rights)
        return {};
    return {
        {QStringLiteral("login"), login}, {whereKey, where}, {QStringLiteral("rights"), *rights}};
}

// Sets the rights as a whole and does not add to them: granting 3 to an operator who has 4 leaves
// 3, without the review right.
void grantAccountSet(Run& run) {
    const QString login = checkedLogin(run.argument(0));
    const int user = run.userId(login);
    const int accountSet = run.accountSet(run.argument(1));
    const int rights = int(checkedNumber(run.argument(2), QStringLiteral("权限"), 0, kAllRights));
    // The old value serves twice: it decides between update and insert, and it is the "before" of
    // the audit row.
    const std::optional<qint64> before = run.number(
        "SELECT l_grant FROM qz_book_grant WHERE l_user = ? AND l_ztbh = ?", {user, accountSet});
    if (before)
        run.execute("UPDATE qz_book_grant SET l_grant = ? WHERE l_user = ? AND l_ztbh = ?",
                    {rights, user, accountSet});
    else
        run.execute("INSERT INTO qz_book_grant (l_user, l_ztbh, l_grant) VALUES (?, ?, ?)",
                    {user, accountSet, rights});
    const QString key = QStringLiteral("ztbh");
    run.audit(QStringLiteral("grant-account-set"), accountSet,
              grantJson(login, key, accountSet, before), grantJson(login, key, accountSet, rights));
    run.report(
        QStringLiteral("操作员 %1 在账套 %2 的权限为 %3").arg(login).arg(accountSet).arg(rights));
}

// Removes the grant row itself, whereas granting 0 keeps a row that still lets the operator see
// the account set.
void revokeAccountSet(Run& run) {
    const QString login = checkedLogin(run.argument(0));
    const int user = run.userId(login);
    const int accountSet = run.accountSet(run.argument(1));
    const std::optional<qint64> before = run.number(
        "SELECT l_grant FROM qz_book_grant WHERE l_user = ? AND l_ztbh = ?", {user, accountSet});
    // Refusing here also keeps an audit row that records no change out of the chain.
    if (!before)
        throw ServiceError(
            QStringLiteral("操作员 %1 本来就看不到账套 %2").arg(login).arg(accountSet));
    run.execute("DELETE FROM qz_book_grant WHERE l_user = ? AND l_ztbh = ?", {user, accountSet});
    run.audit(QStringLiteral("revoke-account-set"), accountSet,
              grantJson(login, QStringLiteral("ztbh"), accountSet, before), {});
    run.report(QStringLiteral("操作员 %1 不再能看到账套 %2").arg(login).arg(accountSet));
}

// Works like grantAccountSet, keyed by window name. Without --window, or with an empty one, the
// module's own window is meant. The audit row carries account set 0, since a window right belongs
// to none.
void grantWindow(Run& run) {
    const QString login = checkedLogin(run.argument(0));
    const int user = run.userId(login);
    const int rights = int(checkedNumber(run.argument(1), QStringLiteral("权限"), 0, kAllRights));
    const QString given = run.option("--window");
    const QString window = given.isEmpty()
                               ? Session::moduleWindow()
                               : checkedText(given, QStringLiteral("窗口名"), kMaxNameLength);
    const std::optional<qint64> before = run.number(
        "SELECT l_grant FROM qz_form_grant WHERE l_user = ? AND vc_form = ?", {user, window});
    if (before)
        run.execute("UPDATE qz_form_grant SET l_grant = ? WHERE l_user = ? AND vc_form = ?",
                    {rights, user, window});
    else
        run.execute("INSERT INTO qz_form_grant (l_user, vc_form, l_grant) VALUES (?, ?, ?)",
                    {user, window, rights});
    const QString key = QStringLiteral("window");
    run.audit(QStringLiteral("grant-window"), 0, grantJson(login, key, window, before),
              grantJson(login, key, window, rights));
    run.report(QStringLiteral("操作员 %1 在窗口 %2 的权限为 %3").arg(login, window).arg(rights));
}

// Checks the chain first, because the comparison that follows measures the records against the
// audit rows and says little if those have been altered. The first finding is thrown, so a broken
// chain or a differing record ends with the status adminRefused.
void verifyAuditCommand(Run& run) {
    const AuditCheck check = verifyAudit(run.connection());
    if (!check.intact)
        throw ServiceError(check.reason);
    const RecordAuditCheck records = compareRecordsWithAudit(run.connection());
    if (records.mismatch)
        throw ServiceError(records.mismatch->reason);
    run.report(QStringLiteral("审计记录完整：共 %1 行，末行散列 %2；%3 条记录与其审计记录一致")
                   .arg(check.rows)
                   .arg(check.headHash.isEmpty() ? QStringLiteral("（无）") : check.headHash)
                   .arg(records.compared));
    // Rows queued after the linking transaction that runAdminCommand runs before this command.
    // They are reported as a note and do not make the check fail.
    if (check.waiting > 0)
        run.report(QStringLiteral("另有 %1 行审计记录在检查期间写入，尚待链接").arg(check.waiting));
}

// One entry of the command table. `positional` is the exact number of words required, options not
// counted; `mode` is the kind of transaction the function runs in, so a function that writes needs
// Write.
struct CommandInfo {
    const char* name;
    int positional;
    const char* usage;
    void (*run)(Run& run);
    TransactionMode mode;
    /// Whether the rows waiting for their link are linked first, in a transaction of their own
    /// (waiting for the chain), so that the command sees the whole chain.
    bool linkWaitingFirst = false;
};

// Lookup and usage text both read this table, so a new command needs a function and an entry here,
// and its place decides where the usage text lists it. verify-audit can run as Read because its
// linking is done beforehand in a transaction of its own.
const CommandInfo kCommands[] = {
    {"create-admin", 2, "create-admin LOGIN NAME [--password-file F]", createAdmin,
     TransactionMode::Write},
    {"add-operator", 2, "add-operator LOGIN NAME [--password-file F]", createOperator,
     TransactionMode::Write},
    {"reset-password", 1, "reset-password LOGIN [--password-file F]", resetPassword,
     TransactionMode::Write},
    {"add-account-set", 2, "add-account-set NUMBER NAME --kind fund|managed --review on|off",
     addAccountSet, TransactionMode::Write},
    {"add-fund", 3, "add-fund ACCOUNT-SET CODE NAME", addFund, TransactionMode::Write},
    {"grant-account-set", 3, "grant-account-set LOGIN ACCOUNT-SET RIGHTS(0-7)", grantAccountSet,
     TransactionMode::Write},
    {"revoke-account-set", 2, "revoke-account-set LOGIN ACCOUNT-SET", revokeAccountSet,
     TransactionMode::Write},
    {"grant-window", 2, "grant-window LOGIN RIGHTS(0-7) [--window NAME]", grantWindow,
     TransactionMode::Write},
    {"verify-audit", 0, "verify-audit", verifyAuditCommand, TransactionMode::Read, true},
};

} // namespace

QString adminUsageText() {
    QString text;
    for (const CommandInfo& command : kCommands)
        text += QStringLiteral("  admin ") + QLatin1String(command.usage) + u'\n';
    return text;
}

// Runs one command from its words to its exit status. Exceptions derived from std::exception are
// caught here and become a message on the error stream.
int runAdminCommand(Database& database, const QStringList& arguments, AdminIo& io) {
    try {
        if (arguments.isEmpty())
            throw UsageError(QStringLiteral("缺少管理命令"));
        const auto command =
            std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandInfo& known) {
                return arguments.first() == QLatin1String(known.name);
            });
        if (command == std::end(kCommands))
            throw UsageError(
                QStringLiteral("未知的管理命令 %1").arg(echoed(arguments.first().left(64))));
        // The name is dropped and the rest is split and counted before the connection is fetched,
        // so a malformed command line is refused without touching the store.
        Arguments split = splitArguments(arguments.mid(1));
        if (split.positional.size() != command->positional)
            throw UsageError(QStringLiteral("用法：admin %1").arg(QLatin1String(command->usage)));
        Connection& connection = database.connection();
        Run run(connection, io, std::move(split));
        // Linking writes, so it cannot be part of the Read transaction below, and it has to be
        // finished before that one starts for the check to see the new links.
        if (command->linkWaitingFirst)
            inTransaction(connection, TransactionMode::Write,
                          [&] { linkWaitingAudit(connection, ChainWait::Always); });
        inTransaction(connection, command->mode, [&] { command->run(run); });
        return adminSucceeded;
    } catch (const UsageError& usage) {
        // UsageError derives from std::runtime_error, so its handler must stay ahead of the one
        // for std::exception; otherwise the usage text and the status adminUsage would be lost.
        io.err << usage.reason() << "\n\n" << adminUsageText();
        return adminUsage;
    } catch (const ServiceError& refusal) {
        io.err << refusal.reason() << '\n';
    } catch (const std::exception& failure) {
        // DatabaseError, or libsodium out of memory while hashing.
        io.err << QString::fromUtf8(failure.what()) << '\n';
    }
    // Reached from the two handlers above that do not return.
    return adminRefused;
}

} // namespace qzserver::admin
