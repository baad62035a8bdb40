#pragma once
// The server suites' fixture: a fresh store per test, on SQLite always and on PostgreSQL when
// QZ_TEST_PG_URL names a server (a libpq URI of a role that may create schemas), seeded from
// tests/server/data/test_seed.json with minimal-cost password hashes.
//
// The test seed, by record key (every record in account set 1 unless said otherwise):
//   1  current, reviewed                        made by maker, reviewed by checker
//   2  current + pending modification           pending by maker
//   3  pending addition                          by maker
//   4  current + pending deletion                pending by maker
//   5  current, unreviewed, account set 2 (no review required)
//   6  current, unreviewed, account set 3 (only outsider sees it)
//   7  current + pending modification           pending by checker
// Operators (password "<login>-pw"), rights on account sets 1 / 2 / 3:
//   maker 3/3/-  checker 7/7/-  second 1/1/-  viewer 0/-/-  outsider -/-/7  checker2 7/-/-
// A PostgreSQL store is a schema of its own, dropped after the test.

#include "qzserver/Database.h"
#include "qzserver/Session.h"

#include <QString>
#include <QTemporaryDir>
#include <data/Recordset.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace servertest {

enum class Backend { Sqlite, Postgres };
std::string backendName(Backend backend);

/// What one business method answered.
struct Reply {
    int code = 0;
    QString data;
    QString error;
    /// The result record set; fails the test when there is none.
    ado::RecordsetPtr rows() const;
};

/// A fresh store, seeded with the test seed.
class TestStore {
public:
    /// Null, with the reason in `skip`, when the back end is not available here. `seeded`
    /// false leaves the store as a new one is: no operators, account sets or records.
    static std::unique_ptr<TestStore> create(Backend backend, std::string* skip,
                                             bool seeded = true);
    ~TestStore();

    Backend backend() const { return m_backend; }
    /// The URL that opens this store (for more connections).
    QString url() const { return m_url; }
    qzserver::Database& database() { return *m_database; }

    /// A logged-in session of the test-seed operator `login` over this store's connection.
    qzserver::Session& session(const QString& login);
    Reply call(const QString& login, const QString& service, const QString& params);

    /// The stamp of the record's pending version as `login` sees it in the query service's
    /// answer with review on (vc_stamp of its pending row); empty when there is none.
    QString pendingStamp(const QString& login, qint64 id);
    /// Review or withdrawal of the record's pending version as `login` sees it now.
    Reply decide(const QString& login, const QString& service, qint64 id);

    /// The records, their versions, the audit table with its chain and queue, then operators (with
    /// their password hashes), account sets, funds and rights, as text: equal before and after a
    /// request means the request wrote nothing.
    QString snapshot();
    /// Rows of the audit table.
    int auditCount();

private:
    TestStore() = default;
    Backend m_backend = Backend::Sqlite;
    QString m_url;
    QString m_adminUrl;
    QString m_schema;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<qzserver::Database> m_database;
    std::map<QString, std::unique_ptr<qzserver::Session>> m_sessions;
};

/// The fixture of the suites that run on both back ends.
class ServerTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override { store.reset(); }

    Reply call(const QString& login, const QString& service, const QString& params) {
        return store->call(login, service, params);
    }
    std::unique_ptr<TestStore> store;
};

/// Names the rows of a back-end table.
struct BackendName {
    std::string operator()(const testing::TestParamInfo<Backend>& info) const {
        return backendName(info.param);
    }
};

/// The back ends every suite runs on.
inline const Backend kBackends[] = {Backend::Sqlite, Backend::Postgres};

/// The value of `field` in row `row` (1-based) of `rows`.
QVariant valueAt(const ado::RecordsetPtr& rows, int row, const QString& field);

// Parameter documents as the module builds them.
QString listParams(const QString& fundId, bool reviewOn);
QString viewParams(qint64 id, bool reviewOn);
/// The stamp of a version of a record (from a query's vc_stamp) in `rows` at row `row`.
QString stampAt(const ado::RecordsetPtr& rows, int row);
/// A stamp of the right shape that names no version.
inline const QString kUnseenStamp = QStringLiteral("0123456789abcdef0123456789abcdef");
/// The review and withdrawal document: ItemID and the Stamp of the version decided on.
QString reviewParams(qint64 id, const QString& stamp = kUnseenStamp);
/// The stamp of the pending version of record `id` as `session`'s operator queries it; empty
/// when the record has none or cannot be queried.
QString pendingStamp(qzserver::Session& session, qint64 id);
QString deleteParams(qint64 id, bool reviewOn);

/// The values of an addition or an edit; `with` changes single attributes
/// ({"dwsqje", "2.5"}); an empty value leaves the attribute out.
struct SaveValues {
    qint64 itemId = 0;
    int ztbh = 1;
    QString type = QStringLiteral("2");
    QString cqrq = QStringLiteral("2024-10-09");
    QString djrq = QStringLiteral("2024-10-08");
    QString fundcode = QStringLiteral("F11");
    QString dwsqje = QStringLiteral("0.123456789");
    QString qyfe = QStringLiteral("1000.00");
    QString qyje = QStringLiteral("123.46");
    bool verify = true;
};
QString saveParams(const SaveValues& values, const std::map<QString, QString>& with = {});

} // namespace servertest
