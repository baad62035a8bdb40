// The list service on SQLite against a bare SELECT of the same rows.
//
// Ours: QZTOVRIN_PLUS_LIST with review on, as the module sends it: a transaction, the rights
// check, the query that picks each record's version, the record set built row by row and
// written as ADO XML. The peer: one SELECT of the same records' columns, every value of every
// row read, in a transaction of its own. Each store is a file of current versions in one
// account set, made once per size outside the timing.

#include "SideBySide.h"
#include "backend/Transaction.h"
#include "qzserver/Database.h"
#include "qzserver/Passwords.h"
#include "qzserver/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {

constexpr int kFunds = 20;

struct Store {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<qzserver::Database> database;
    std::unique_ptr<qzserver::Session> session;
};

void run(qzserver::Connection& connection, const QString& sql, const QVariantList& values) {
    const auto statement = connection.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].typeId() == QMetaType::QString)
            statement->bind(int(i) + 1, values[i].toString());
        else
            statement->bind(int(i) + 1, values[i].toLongLong());
    }
    statement->step();
}

void fill(qzserver::Connection& connection, int rows) {
    run(connection,
        "INSERT INTO qz_user (l_id, vc_login, vc_name, vc_pwhash) VALUES (1, 'bench', '测试', ?)",
        {qzserver::hashPassword("bench", qzserver::PasswordCost::Minimal)});
    run(connection,
        "INSERT INTO qz_user (l_id, vc_login, vc_name, vc_pwhash) VALUES (2, 'other', '复核', 'x')",
        {});
    run(connection,
        "INSERT INTO qz_book (l_ztbh, vc_name, l_kind, l_review) VALUES (1, '基准账套', 1, 1)", {});
    run(connection, "INSERT INTO qz_book_grant (l_user, l_ztbh, l_grant) VALUES (1, 1, 7)", {});
    for (int fund = 0; fund < kFunds; ++fund)
        run(connection,
            "INSERT INTO qz_fund (l_ztbh, vc_fundcode, vc_fundname, l_order) VALUES (1, ?, ?, ?)",
            {QStringLiteral("%1").arg(100000 + fund), QStringLiteral("基准基金%1号").arg(fund),
             fund});

    const auto record = connection.prepare("INSERT INTO qz_tovrin (l_id, l_ztbh) VALUES (?, 1)");
    const auto version = connection.prepare(
        "INSERT INTO qz_tovrin_version (l_id, l_pending, l_xgbz, l_ztbh, l_type, d_djrq, d_cqrq,"
        " vc_fundcode, en_dwsqje, en_qyfe, en_qyje, l_llr, vc_made, l_fhr, vc_reviewed)"
        " VALUES (?, 0, 1, 1, 2, ?, ?, ?, ?, ?, ?, 1, '2024-01-01T00:00:00.000Z', 2,"
        " '2024-01-02T00:00:00.000Z')");
    const QDate first(2023, 1, 2);
    for (int id = 1; id <= rows; ++id) {
        record->reset();
        record->bind(1, id);
        record->step();
        const QDate registered = first.addDays(id % 700);
        version->reset();
        version->bind(1, id);
        version->bind(2, registered.toString(Qt::ISODate));
        version->bind(3, registered.addDays(id % 4).toString(Qt::ISODate));
        version->bind(4, QString::number(100000 + id % kFunds));
        version->bind(5, QStringLiteral("0.%1").arg(id % 1000000000, 9, 10, QChar(u'0')));
        version->bind(6, QStringLiteral("%1.%2").arg(id * 37).arg(id % 100, 2, 10, QChar(u'0')));
        version->bind(7, QStringLiteral("%1.%2").arg(id * 3).arg(id % 97, 2, 10, QChar(u'0')));
        version->step();
    }
}

Store& store(int rows) {
    static std::map<int, Store> stores;
    auto found = stores.find(rows);
    if (found != stores.end())
        return found->second;
    Store& made = stores[rows];
    made.folder = std::make_unique<QTemporaryDir>();
    QString error;
    made.database = qzserver::Database::open(made.folder->filePath("bench.db"), &error);
    if (!made.database)
        qFatal("cannot open the bench store: %s", qPrintable(error));
    qzserver::Connection& connection = made.database->connection();
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write,
                            [&] { fill(connection, rows); });
    made.session = std::make_unique<qzserver::Session>(*made.database);
    if (!made.session->login("bench", "bench"))
        qFatal("cannot log in to the bench store");
    return made;
}

void listService(benchmark::State& state) {
    const int rows = int(state.range(0));
    qzserver::Session& session = *store(rows).session;
    const QString params = QStringLiteral("<param FundID=\"1\" Verify=\"1\"/>");
    QString data;
    QString error;
    for (auto _ : state) {
        if (session.businessMethod("QZTOVRIN_PLUS_LIST", params, data, error) < 0)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void bareSelect(benchmark::State& state) {
    const int rows = int(state.range(0));
    qzserver::Connection& connection = store(rows).database->connection();
    for (auto _ : state) {
        qint64 checksum = 0;
        qzserver::inTransaction(connection, qzserver::TransactionMode::Read, [&] {
            const auto statement = connection.prepare(
                "SELECT r.l_id, r.l_ztbh, v.l_type, v.d_djrq, v.d_cqrq, v.vc_fundcode,"
                " f.vc_fundname, v.en_dwsqje, v.en_qyfe, v.en_qyje, v.l_llr, v.l_xgbz, v.l_fhr"
                " FROM qz_tovrin r"
                " JOIN qz_tovrin_version v ON v.l_id = r.l_id AND v.l_pending = 0"
                " JOIN qz_fund f ON f.l_ztbh = v.l_ztbh AND f.vc_fundcode = v.vc_fundcode"
                " WHERE r.l_ztbh = ? ORDER BY r.l_id");
            statement->bind(1, 1);
            while (statement->step()) {
                checksum += statement->integer(0) + statement->integer(1) + statement->integer(2);
                for (int column = 3; column <= 9; ++column)
                    checksum += statement->text(column).size();
                checksum +=
                    statement->integer(10) + statement->integer(11) + statement->integer(12);
            }
        });
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    qzbench::registerPair("server_list", {10'000, 100'000}, listService, bareSelect);
    return qzbench::runSideBySide(argc, argv, {{"server_list", 3.0, 100'000}});
}
