/*
 * Gives each test a throwaway database and wraps the server's business methods in short helpers. A
 * store is opened by URL, either a file in a temporary folder or a schema of its own on a
 * PostgreSQL server, seeded if asked, and then reached through one Database. A request travels
 * from a parameter document through the cached session of a login to businessMethod and comes back
 * as a Reply; a decision on a pending version first queries that version's stamp. On the way out
 * the sessions go first, then the database, then the schema or folder it lived in.
 */
#include "ServerFixture.h"

#include "backend/PgConnection.h"
#include "qzserver/DemoSeed.h"

#include <QCoreApplication>
#include <atomic>
#include <data/AdoXml.h>

namespace servertest {
namespace {

// Process id and counter make the name: the first two stores of process 4711 get qzt_4711_1 and
// qzt_4711_2, so stores alive together in one process, or in processes side by side on one
// machine, stay apart. The name has only lower-case letters, digits and underscores, so the SQL
// can use it unquoted.
QString schemaName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("qzt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

/// `url` with the schema as the connection's search path (libpq's options parameter).
QString withSchema(const QString& url, const QString& schema) {
    // A URL that already has a query is extended with &, otherwise ? starts one. %3D is an encoded
    // equals sign inside the option's value, so libpq reads -csearch_path=qzt_4711_1.
    const QChar glue = url.contains(u'?') ? u'&' : u'?';
    return url + glue + QStringLiteral("options=-csearch_path%3D") + schema;
}

// Each pair starts with a space, so the result can be put straight after an element name; the
// order of the pairs is kept.
QString attributes(const std::vector<std::pair<QString, QString>>& values) {
    QString out;
    for (const auto& [name, value] : values) {
        QString escaped = value;
        // The ampersand has to be replaced first. Done last, it would hit the entities the other
        // two replacements put in, and a less-than sign would arrive as the text &lt; instead of
        // the character.
        escaped.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'"', QStringLiteral("&quot;"))
            .replace(u'<', QStringLiteral("&lt;"));
        out += u' ' + name + QStringLiteral("=\"") + escaped + u'"';
    }
    return out;
}

} // namespace

// Ends up in the names of parameterised tests, where GoogleTest allows only letters, digits and
// underscores.
std::string backendName(Backend backend) {
    return backend == Backend::Sqlite ? "Sqlite" : "Postgres";
}

ado::RecordsetPtr Reply::rows() const {
    QString reason;
    ado::RecordsetPtr result = ado::XmlToRecordset(data, &reason);
    // EXPECT and not ASSERT, because a method that returns a value cannot use ASSERT. The null
    // pointer is therefore still returned after the failure, and a caller that goes on has to
    // reckon with it.
    EXPECT_TRUE(result) << "no record set (" << reason.toStdString() << ") in code " << code
                        << " error " << error.toStdString();
    return result;
}

// Null comes back in two ways. A missing QZ_TEST_PG_URL fills `skip` and is no failure; a schema,
// store or seed that cannot be made adds a test failure and leaves `skip` alone. Callers therefore
// look at `skip` first and assert the pointer afterwards.
std::unique_ptr<TestStore> TestStore::create(Backend backend, std::string* skip, bool seeded) {
    // The constructor is private, which make_unique cannot reach. As the store is owned from here
    // on, every early return runs the destructor on whatever has been set so far.
    std::unique_ptr<TestStore> store(new TestStore);
    store->m_backend = backend;
    if (backend == Backend::Sqlite) {
        store->m_folder = std::make_unique<QTemporaryDir>();
        store->m_url = store->m_folder->filePath(QStringLiteral("store.db"));
    } else {
        store->m_adminUrl = qEnvironmentVariable("QZ_TEST_PG_URL");
        if (store->m_adminUrl.isEmpty()) {
            *skip = "QZ_TEST_PG_URL is not set: no PostgreSQL server for this run";
            return nullptr;
        }
        try {
            const QString schema = schemaName();
            qzserver::PgConnection::open(store->m_adminUrl)
                ->executeScript(QStringLiteral("CREATE SCHEMA ") + schema);
            // Set only after CREATE SCHEMA went through, so that the destructor never tries to
            // drop a schema that was not made.
            store->m_schema = schema;
        } catch (const qzserver::DatabaseError& failure) {
            ADD_FAILURE() << "QZ_TEST_PG_URL is set but unusable: " << failure.what();
            return nullptr;
        }
        store->m_url = withSchema(store->m_adminUrl, store->m_schema);
    }
    QString error;
    store->m_database = qzserver::Database::open(store->m_url, &error);
    if (!store->m_database) {
        ADD_FAILURE() << "cannot open the test store: " << error.toStdString();
        return nullptr;
    }
    // An unseeded store stops at the first operand and never reads the seed file.
    if (seeded && !qzserver::loadSeed(*store->m_database, QStringLiteral(QZ_TEST_SEED_FILE),
                                      qzserver::PasswordCost::Minimal, &error)) {
        ADD_FAILURE() << "cannot seed the test store: " << error.toStdString();
        return nullptr;
    }
    return store;
}

TestStore::~TestStore() {
    // Sessions are built on the database, so they go before it. The database in turn has to close
    // its connection before the schema is dropped from another one, since DROP SCHEMA would wait
    // for locks still held on its tables. A SQLite store has no schema name and returns early; its
    // folder goes with the QTemporaryDir member.
    m_sessions.clear();
    m_database.reset();
    if (m_schema.isEmpty())
        return;
    try {
        qzserver::PgConnection::open(m_adminUrl)
            ->executeScript(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
    } catch (const qzserver::DatabaseError& failure) {
        // The exception must not leave the destructor, which is noexcept by default and would end
        // the whole test process.
        ADD_FAILURE() << "cannot drop the test schema " << m_schema.toStdString() << ": "
                      << failure.what();
    }
}

qzserver::Session& TestStore::session(const QString& login) {
    // operator[] adds an empty pointer for a new login, and the reference lets the lines below
    // fill that very slot. The second call for maker finds it filled and does not log in again.
    std::unique_ptr<qzserver::Session>& session = m_sessions[login];
    if (!session) {
        session = std::make_unique<qzserver::Session>(*m_database);
        QString error;
        EXPECT_TRUE(session->login(login, login + QStringLiteral("-pw"), &error))
            << login.toStdString() << ": " << error.toStdString();
    }
    return *session;
}

// Logs the operator in on first use. The service writes data and error straight into the reply.
Reply TestStore::call(const QString& login, const QString& service, const QString& params) {
    Reply reply;
    reply.code = session(login).businessMethod(service, params, reply.data, reply.error);
    return reply;
}

QString TestStore::pendingStamp(const QString& login, qint64 id) {
    // Qualified, because the member of the same name hides the free function here.
    return servertest::pendingStamp(session(login), id);
}

// The stamp is queried afresh by the same operator just before the decision, so it names the
// version pending at that moment. With nothing pending the stamp is empty and the request is sent
// all the same.
Reply TestStore::decide(const QString& login, const QString& service, qint64 id) {
    return call(login, service, reviewParams(id, pendingStamp(login, id)));
}

QString TestStore::snapshot() {
    qzserver::Connection& connection = m_database->connection();
    QString text;
    // `columns` has to equal the length of the select list, or the last columns would drop out of
    // the comparison unnoticed. A row 1, 7 reads 1|7| and a line of two dashes closes each table.
    // The queries are all ordered, since snapshots are compared as plain text and a different row
    // order would look like a write.
    const auto dump = [&](const char* sql, int columns) {
        const auto statement = connection.prepare(QString::fromLatin1(sql));
        while (statement->step()) {
            for (int column = 0; column < columns; ++column)
                text += statement->text(column) + u'|';
            text += u'\n';
        }
        text += QStringLiteral("--\n");
    };
    dump("SELECT l_id, l_ztbh FROM qz_tovrin ORDER BY l_id", 2);
    dump("SELECT l_id, l_pending, l_xgbz, l_ztbh, l_type, CAST(d_djrq AS TEXT),"
         " CAST(d_cqrq AS TEXT), vc_fundcode, CAST(en_dwsqje AS TEXT), CAST(en_qyfe AS TEXT),"
         " CAST(en_qyje AS TEXT), l_llr, vc_made, l_fhr, vc_reviewed"
         " FROM qz_tovrin_version ORDER BY l_id, l_pending",
         15);
    dump("SELECT l_id, vc_time, l_user, vc_action, l_item, l_ztbh, vc_before, vc_after, vc_hash"
         " FROM qz_audit ORDER BY l_id",
         9);
    dump("SELECT l_seq, l_audit, vc_prev, vc_hash FROM qz_audit_link ORDER BY l_seq", 4);
    dump("SELECT l_audit FROM qz_audit_queue ORDER BY l_audit", 1);
    dump("SELECT l_id, vc_login, vc_name, vc_pwhash FROM qz_user ORDER BY l_id", 4);
    dump("SELECT l_ztbh, vc_name, l_kind, l_review FROM qz_book ORDER BY l_ztbh", 4);
    dump("SELECT l_ztbh, vc_fundcode, vc_fundname, l_order FROM qz_fund"
         " ORDER BY l_ztbh, vc_fundcode",
         4);
    dump("SELECT l_user, l_ztbh, l_grant FROM qz_book_grant ORDER BY l_user, l_ztbh", 3);
    dump("SELECT l_user, vc_form, l_grant FROM qz_form_grant ORDER BY l_user, vc_form", 3);
    return text;
}

int TestStore::auditCount() {
    const auto statement =
        m_database->connection().prepare(QStringLiteral("SELECT COUNT(*) FROM qz_audit"));
    // Minus one is no possible count, so a query without a row cannot pass for an empty table.
    return statement->step() ? int(statement->integer(0)) : -1;
}

void ServerTest::SetUp() {
    std::string skip;
    store = TestStore::create(GetParam(), &skip);
    // GTEST_SKIP returns from this method only. A derived SetUp goes on after it with a null store
    // and has to check for that.
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(store);
}

QVariant valueAt(const ado::RecordsetPtr& rows, int row, const QString& field) {
    // Moves the record set's current row and leaves it there, so a caller walking the same rows
    // must not count on its position. `rows` must not be null.
    rows->SetAbsolutePosition(row);
    return rows->Value(field);
}

QString listParams(const QString& fundId, bool reviewOn) {
    return QStringLiteral("<param") +
           attributes(
               {{QStringLiteral("FundID"), fundId},
                {QStringLiteral("Verify"), reviewOn ? QStringLiteral("1") : QStringLiteral("0")}}) +
           QStringLiteral("/>");
}

QString viewParams(qint64 id, bool reviewOn) {
    std::vector<std::pair<QString, QString>> values{
        {QStringLiteral("ItemID"), QString::number(id)},
        {QStringLiteral("Verify"), reviewOn ? QStringLiteral("1") : QStringLiteral("0")}};
    // The Action attribute goes along only when review is on.
    if (reviewOn)
        values.emplace_back(QStringLiteral("Action"), QStringLiteral("View"));
    return QStringLiteral("<Params") + attributes(values) + QStringLiteral("/>");
}

QString reviewParams(qint64 id, const QString& stamp) {
    return QStringLiteral("<Params") +
           attributes({{QStringLiteral("ItemID"), QString::number(id)},
                       {QStringLiteral("Stamp"), stamp}}) +
           QStringLiteral("/>");
}

QString stampAt(const ado::RecordsetPtr& rows, int row) {
    return valueAt(rows, row, QStringLiteral("vc_stamp")).toString();
}

// Walks the rows of the view query until one has l_xgbz above 1, which marks the pending one here.
// A code below 0, an unreadable answer and a record without such a row all give an empty string
// and no test failure.
QString pendingStamp(qzserver::Session& session, qint64 id) {
    QString data;
    QString error;
    if (session.businessMethod(QStringLiteral("QZTOVRIN_PLUS_VIEW"), viewParams(id, true), data,
                               error) < 0)
        return {};
    const ado::RecordsetPtr rows = ado::XmlToRecordset(data);
    if (!rows)
        return {};
    for (int row = 1; row <= rows->RecordCount(); ++row) {
        if (valueAt(rows, row, QStringLiteral("l_xgbz")).toInt() > 1)
            return stampAt(rows, row);
    }
    return {};
}

QString deleteParams(qint64 id, bool reviewOn) {
    return QStringLiteral("<Params") +
           attributes(
               {{QStringLiteral("Verify"), reviewOn ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("ItemID"), QString::number(id)}}) +
           QStringLiteral("/>");
}

QString saveParams(const SaveValues& values, const std::map<QString, QString>& with) {
    std::vector<std::pair<QString, QString>> all{
        {QStringLiteral("ItemID"), QString::number(values.itemId)},
        {QStringLiteral("ztbh"), QString::number(values.ztbh)},
        {QStringLiteral("type"), values.type},
        {QStringLiteral("cqrq"), values.cqrq},
        {QStringLiteral("djrq"), values.djrq},
        {QStringLiteral("fundcode"), values.fundcode},
        {QStringLiteral("dwsqje"), values.dwsqje},
        {QStringLiteral("qyfe"), values.qyfe},
        {QStringLiteral("qyje"), values.qyje},
        {QStringLiteral("Verify"), values.verify ? QStringLiteral("1") : QStringLiteral("0")}};
    std::vector<std::pair<QString, QString>> kept;
    for (auto& [name, value] : all) {
        const auto changed = with.find(name);
        if (changed != with.end())
            value = changed->second;
        // Only an empty value from `with` drops the attribute. An empty field in `values` is sent
        // as an empty attribute, so a test can try both. A name in `with` that is not in the list
        // above, or is spelled in another case, changes nothing.
        if (!(changed != with.end() && value.isEmpty()))
            kept.emplace_back(name, value);
    }
    return QStringLiteral("<param") + attributes(kept) + QStringLiteral("/>");
}

} // namespace servertest
