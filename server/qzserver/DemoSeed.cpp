/*
 * Fills an empty store from a JSON file within one write transaction. loadSeed parses the file
 * into a root Entry and passes it to a SeedLoader, which inserts the lists in order of dependence
 * and remembers users, books and funds so that later entries can be checked against them. Entry's
 * readers throw a SeedError naming the offending member; it leaves the transaction's function as
 * an exception and becomes loadSeed's false with a reason.
 */
#include "qzserver/DemoSeed.h"

#include "backend/Transaction.h"
#include "services/Directory.h"
#include "services/RecordStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace qzserver {
namespace {

// 16 MiB, that is 16,777,216 bytes; a file of exactly this size is still accepted.
constexpr qint64 kMaxSeedBytes = 16 * 1024 * 1024;

/// A seed entry that is not what it should be; the text names the entry ("records[3].djrq").
class SeedError : public std::runtime_error {
public:
    // toStdString encodes as UTF-8, which loadSeed relies on when it turns what() back into a
    // QString.
    explicit SeedError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// Reads the members of one JSON object, naming `where` in its complaints.
class Entry {
public:
    Entry(QJsonObject object, QString where)
        : m_object(std::move(object)), m_where(std::move(where)) {}

    const QString& where() const { return m_where; }
    bool has(const QString& key) const { return m_object.contains(key); }

    // A missing key yields an undefined value, so missing, wrongly typed and empty members all end
    // in the same complaint. Blanks are not trimmed: a single space passes.
    QString text(const QString& key) const {
        const QJsonValue value = m_object.value(key);
        if (!value.isString() || value.toString().isEmpty())
            throw SeedError(QStringLiteral("%1.%2 须为非空文字").arg(m_where, key));
        return value.toString();
    }
    // Both bounds are inclusive. They are ints themselves, so a number that passes fits the cast
    // at the end.
    int integer(const QString& key, int minimum, int maximum) const {
        const QJsonValue value = m_object.value(key);
        const double number = value.toDouble(-1);
        // JSON numbers arrive as doubles, and the round trip through qint64 finds fractions: 2.5
        // becomes 2 and is refused, 3.0 passes. With bounds 0 and 7, 7 passes and 8 does not.
        if (!value.isDouble() || number != double(qint64(number)) || number < minimum ||
            number > maximum)
            throw SeedError(QStringLiteral("%1.%2 须为 %3 至 %4 的整数")
                                .arg(m_where, key)
                                .arg(minimum)
                                .arg(maximum));
        return int(number);
    }
    // Only a JSON boolean will do; 1, "true" or a missing key is refused.
    bool flag(const QString& key) const {
        const QJsonValue value = m_object.value(key);
        if (!value.isBool())
            throw SeedError(QStringLiteral("%1.%2 须为 true 或 false").arg(m_where, key));
        return value.toBool();
    }
    QDate date(const QString& key) const {
        const QString value = text(key);
        const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        // A day such as 30 February already fails isValid. Writing the date back and comparing
        // also refuses any other spelling that the parser might tolerate.
        if (!date.isValid() || date.toString(QStringLiteral("yyyy-MM-dd")) != value)
            throw SeedError(QStringLiteral("%1.%2 须为 yyyy-MM-dd 格式的日期").arg(m_where, key));
        return date;
    }
    // Goes through text, so the seed must quote its decimals: "0.1" is read digit by digit, while
    // a bare 0.1 would already have been rounded to a binary double and is refused. `format`
    // decides which values fit the column.
    Decimal decimal(const QString& key, Decimal::Format format) const {
        const std::optional<Decimal> value = Decimal::parse(text(key), format);
        if (!value)
            throw SeedError(QStringLiteral("%1.%2 不是本列能容纳的小数").arg(m_where, key));
        return *value;
    }
    // Extends the path for later complaints: "records[3]" with key "current" becomes
    // "records[3].current", and a bad date inside it is reported as "records[3].current.djrq".
    Entry object(const QString& key) const {
        const QJsonValue value = m_object.value(key);
        if (!value.isObject())
            throw SeedError(QStringLiteral("%1.%2 须为对象").arg(m_where, key));
        return Entry(value.toObject(), m_where + u'.' + key);
    }
    // The key must be present, though its array may be empty. Names start at the key without
    // m_where, which suits the sole use, on the root entry, whose path is empty.
    QList<Entry> list(const QString& key) const {
        const QJsonValue value = m_object.value(key);
        if (!value.isArray())
            throw SeedError(QStringLiteral("%1 须为数组").arg(key));
        QList<Entry> entries;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Indexes count from 0, so "records[3]" is the fourth record.
            const QString where = QStringLiteral("%1[%2]").arg(key).arg(i);
            if (!array[i].isObject())
                throw SeedError(QStringLiteral("%1 须为对象").arg(where));
            entries.append(Entry(array[i].toObject(), where));
        }
        return entries;
    }

private:
    QJsonObject m_object;
    QString m_where;
};

// Serves one load into an empty store. Its maps start empty and know just what this loader
// inserted, so rows that were there before would not be found by the lookups.
class SeedLoader {
public:
    // The time is read once, so all versions of the seed carry the same making and review time.
    SeedLoader(Connection& connection, PasswordCost cost)
        : m_connection(connection), m_store(connection), m_cost(cost),
          m_now(Directory(connection).utcNow()) {}

    // The order matters: funds and book grants need their book, grants and records look up logins,
    // and records check their fund codes. An entry can refer only to what an earlier list has
    // added.
    void load(const Entry& seed) {
        for (const Entry& user : seed.list(QStringLiteral("users")))
            addUser(user);
        for (const Entry& book : seed.list(QStringLiteral("books")))
            addBook(book);
        for (const Entry& fund : seed.list(QStringLiteral("funds")))
            addFund(fund);
        for (const Entry& grant : seed.list(QStringLiteral("bookGrants")))
            addBookGrant(grant);
        for (const Entry& grant : seed.list(QStringLiteral("formGrants")))
            addFormGrant(grant);
        for (const Entry& record : seed.list(QStringLiteral("records")))
            addRecord(record);
    }

private:
    // Executes one INSERT with its values in the order of the question marks.
    void run(const QString& sql, const QVariantList& values) {
        const auto statement = m_connection.prepare(sql);
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Strings are bound as text and everything else as a 64-bit integer, so a value of
            // another kind, such as a fraction, would need a branch of its own. List positions
            // start at 0 and parameters at 1, hence the + 1.
            if (values[i].typeId() == QMetaType::QString)
                statement->bind(int(i) + 1, values[i].toString());
            else
                statement->bind(int(i) + 1, values[i].toLongLong());
        }
        statement->step();
    }

    // Seeds name operators by login, the tables by number; this translates through the users added
    // so far and throws for an unknown login.
    int userId(const Entry& entry, const QString& key) const {
        const QString login = entry.text(key);
        const auto found = m_users.constFind(login);
        if (found == m_users.cend())
            throw SeedError(QStringLiteral("%1.%2：没有操作员 %3").arg(entry.where(), key, login));
        return *found;
    }

    // addBook enters even a book without funds in m_funds, so the key alone shows that the book
    // exists.
    void requireBook(const Entry& entry, int accountSet) const {
        if (!m_funds.contains(accountSet))
            throw SeedError(QStringLiteral("%1：没有账套 %2").arg(entry.where()).arg(accountSet));
    }

    void addUser(const Entry& user) {
        const int id = user.integer(QStringLiteral("id"), 1, std::numeric_limits<int>::max());
        const QString login = user.text(QStringLiteral("login"));
        // Without this check a repeated login would replace the first user's number in m_users,
        // and later references would go to the wrong operator.
        if (m_users.contains(login))
            throw SeedError(QStringLiteral("%1：登录名 %2 重复").arg(user.where(), login));
        run(QStringLiteral(
                "INSERT INTO qz_user (l_id, vc_login, vc_name, vc_pwhash) VALUES (?, ?, ?, ?)"),
            {id, login, user.text(QStringLiteral("name")),
             hashPassword(user.text(QStringLiteral("password")), m_cost)});
        // Makes the login known to userId from here on.
        m_users.insert(login, id);
    }

    void addBook(const Entry& book) {
        const int number = book.integer(QStringLiteral("ztbh"), 1, std::numeric_limits<int>::max());
        run(QStringLiteral(
                "INSERT INTO qz_book (l_ztbh, vc_name, l_kind, l_review) VALUES (?, ?, ?, ?)"),
            {number, book.text(QStringLiteral("name")), book.integer(QStringLiteral("kind"), 1, 2),
             book.flag(QStringLiteral("review")) ? 1 : 0});
        // The empty set registers the book for requireBook; addFund fills it.
        m_funds.insert(number, {});
    }

    void addFund(const Entry& fund) {
        const int accountSet =
            fund.integer(QStringLiteral("ztbh"), 1, std::numeric_limits<int>::max());
        requireBook(fund, accountSet);
        const QString code = fund.text(QStringLiteral("code"));
        // operator[] would create a missing entry, so requireBook must come first. The reference
        // lets the insertion below change the stored set.
        QSet<QString>& codes = m_funds[accountSet];
        if (codes.contains(code))
            throw SeedError(QStringLiteral("%1：基金 %2 重复").arg(fund.where(), code));
        // The order number is the count of this book's earlier funds plus one: the first gets 1,
        // the third gets 3, and every book starts again at 1.
        run(QStringLiteral("INSERT INTO qz_fund (l_ztbh, vc_fundcode, vc_fundname, l_order) VALUES "
                           "(?, ?, ?, ?)"),
            {accountSet, code, fund.text(QStringLiteral("name")), int(codes.size()) + 1});
        // Added only after the INSERT, because the order number above depends on the size before
        // this fund.
        codes.insert(code);
    }

    // The range 0 to 7 covers every combination of three rights bits (1, 2 and 4); 0 stores a row
    // that grants nothing.
    void addBookGrant(const Entry& grant) {
        const int accountSet =
            grant.integer(QStringLiteral("ztbh"), 1, std::numeric_limits<int>::max());
        requireBook(grant, accountSet);
        run(QStringLiteral("INSERT INTO qz_book_grant (l_user, l_ztbh, l_grant) VALUES (?, ?, ?)"),
            {userId(grant, QStringLiteral("login")), accountSet,
             grant.integer(QStringLiteral("grant"), 0, 7)});
    }

    // The form's name need only be non-empty; it is not compared with any list.
    void addFormGrant(const Entry& grant) {
        run(QStringLiteral("INSERT INTO qz_form_grant (l_user, vc_form, l_grant) VALUES (?, ?, ?)"),
            {userId(grant, QStringLiteral("login")), grant.text(QStringLiteral("form")),
             grant.integer(QStringLiteral("grant"), 0, 7)});
    }

    // Reads the business values shared by current and pending versions, then checks them against
    // each other. The caller must have passed `accountSet` through requireBook.
    RecordValues values(const Entry& entry, int accountSet) const {
        RecordValues values;
        values.type = entry.integer(QStringLiteral("type"), 0, 2);
        values.registrationDate = entry.date(QStringLiteral("djrq"));
        values.exRightDate = entry.date(QStringLiteral("cqrq"));
        values.fundCode = entry.text(QStringLiteral("fund"));
        values.perUnitAmount = entry.decimal(QStringLiteral("dwsqje"), kPerUnitAmountFormat);
        values.shares = entry.decimal(QStringLiteral("qyfe"), kSharesFormat);
        values.amount = entry.decimal(QStringLiteral("qyje"), kAmountFormat);
        // Equal dates pass; only an ex-right date before the registration date is refused.
        if (values.exRightDate < values.registrationDate)
            throw SeedError(QStringLiteral("%1：除权日期早于登记日期").arg(entry.where()));
        // The fund must belong to the record's own book, not just to some book. value() is used
        // because operator[] would not compile to a pure lookup on a changeable map and could add
        // entries.
        if (!m_funds.value(accountSet).contains(values.fundCode))
            throw SeedError(QStringLiteral("%1：基金 %2 不属于账套 %3")
                                .arg(entry.where(), values.fundCode)
                                .arg(accountSet));
        return values;
    }

    // Accepts three shapes: a current version alone, a current version with a pending modification
    // or deletion, and a pending addition alone. All checks come before m_store.create, so a
    // refused record has written nothing itself.
    void addRecord(const Entry& record) {
        const int accountSet =
            record.integer(QStringLiteral("ztbh"), 1, std::numeric_limits<int>::max());
        requireBook(record, accountSet);
        std::optional<RecordVersion> current;
        if (record.has(QStringLiteral("current"))) {
            const Entry entry = record.object(QStringLiteral("current"));
            current = RecordVersion{vfCurrent,
                                    values(entry, accountSet),
                                    userId(entry, QStringLiteral("maker")),
                                    m_now,
                                    std::nullopt,
                                    {}};
            // The reviewer is optional, but reviewer and review time are set together, so neither
            // stands without the other.
            if (entry.has(QStringLiteral("reviewer"))) {
                current->reviewer = userId(entry, QStringLiteral("reviewer"));
                current->reviewedAt = m_now;
            }
        }
        std::optional<RecordVersion> pending;
        if (record.has(QStringLiteral("pending")))
            pending = pendingVersion(record.object(QStringLiteral("pending")), accountSet, current);
        if (!current && !pending)
            throw SeedError(QStringLiteral("%1：记录须有 current 或 pending").arg(record.where()));
        // The check before has ensured that one of the two exists, so without `current` it is
        // valid to read `pending`.
        if (!current && pending->flag != vfAddition)
            throw SeedError(
                QStringLiteral("%1：没有 current 的记录只能有待复核的新增").arg(record.where()));
        if (current && pending && pending->flag == vfAddition)
            throw SeedError(
                QStringLiteral("%1：已有 current 的记录不能有待复核的新增").arg(record.where()));

        // Both versions share this id; the boolean passed to insertVersion tells the pending one
        // from the current one.
        const qint64 id = m_store.create(accountSet);
        if (current)
            m_store.insertVersion(id, accountSet, false, *current);
        if (pending)
            m_store.insertVersion(id, accountSet, true, *pending);
    }

    // Takes `current` because a deletion copies its values; any values written in the deletion's
    // own entry are not read. A "modify" without `current` passes here and is refused by addRecord
    // afterwards.
    RecordVersion pendingVersion(const Entry& entry, int accountSet,
                                 const std::optional<RecordVersion>& current) const {
        const QString kind = entry.text(QStringLiteral("kind"));
        RecordVersion version;
        version.maker = userId(entry, QStringLiteral("maker"));
        version.madeAt = m_now;
        if (kind == u"add" || kind == u"modify") {
            version.flag = kind == u"add" ? vfAddition : vfModification;
            version.values = values(entry, accountSet);
        } else if (kind == u"delete" && current) {
            // Reached only with a current version; a "delete" without one falls to the complaint
            // below.
            version.flag = vfDeletion;
            version.values = current->values;
        } else {
            throw SeedError(
                QStringLiteral("%1.kind 须为 add、modify 或 delete（delete 须有 current）")
                    .arg(entry.where()));
        }
        return version;
    }

    Connection& m_connection;
    RecordStore m_store;
    PasswordCost m_cost;
    QString m_now;
    QHash<QString, int> m_users;
    // Fund codes by book number. A key with an empty set is a known book that has no funds yet.
    QHash<int, QSet<QString>> m_funds;
};

// The size is tested before readAll, which loads the whole file into memory.
Entry readSeedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SeedError(QStringLiteral("无法读取种子文件 %1：%2").arg(path, file.errorString()));
    if (file.size() > kMaxSeedBytes)
        throw SeedError(QStringLiteral("种子文件 %1 过大").arg(path));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A file holding an array parses without error, so the object test is needed as well. The
    // reported position counts from 1: offset 0 is shown as byte 1.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw SeedError(QStringLiteral("种子文件 %1 不是 JSON 对象：%2（第 %3 字节处）")
                            .arg(path, parseError.errorString())
                            .arg(parseError.offset + 1));
    return Entry(document.object(), QString());
}

} // namespace

// Looks beside the executable, not in the working directory, and needs a QCoreApplication to
// exist.
QString demoSeedPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/seed/demo.json");
}

// The file is read first, so that a faulty one is reported before the database is touched. `error`
// may be null, and is left alone on success.
bool loadSeed(Database& database, const QString& path, PasswordCost cost, QString* error) {
    try {
        const Entry seed = readSeedFile(path);
        // isEmpty runs a read transaction of its own, so it has to finish before the write
        // transaction starts on the same connection.
        if (!database.isEmpty())
            throw SeedError(QStringLiteral("数据库已有数据，种子只能装入新数据库"));
        Connection& connection = database.connection();
        // The loader is built inside the transaction, so its reading of the time belongs to it
        // too.
        inTransaction(connection, TransactionMode::Write,
                      [&] { SeedLoader(connection, cost).load(seed); });
        return true;
    } catch (const SeedError& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
    } catch (const std::exception& failure) {
        // DatabaseError, or libsodium out of memory while hashing.
        if (error)
            *error = QString::fromUtf8(failure.what());
    }
    return false;
}

} // namespace qzserver
