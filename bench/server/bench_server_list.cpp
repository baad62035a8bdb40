// The list service on SQLite against a bare SELECT of the same rows.
//
// Ours: QZTOVRIN_PLUS_LIST with review on, as the module sends it: a transaction, the rights
// check, the query that picks each record's version, the record set built row by row and
// written as ADO XML. The peer: one SELECT of the same records' columns, every value of every
// row read, in a transaction of its own. Each store is a file of current versions in one
// account set, made once per size outside the timing.

#include "ListStore.h"
#include "SideBySide.h"
#include "backend/Transaction.h"
#include "qzserver/Database.h"
#include "qzserver/Session.h"

#include <QCoreApplication>
#include <map>
#include <memory>

namespace {

struct Store {
    qzbench::ListStore* store = nullptr;
    std::unique_ptr<qzserver::Session> session;
};

Store& store(int rows) {
    static std::map<int, Store> stores;
    auto found = stores.find(rows);
    if (found != stores.end())
        return found->second;
    Store& made = stores[rows];
    made.store = &qzbench::listStore(rows);
    made.session = std::make_unique<qzserver::Session>(*made.store->database);
    if (!made.session->login("bench", "bench"))
        qFatal("cannot log in to the bench store");
    return made;
}

void listService(benchmark::State& state) {
    const int rows = int(state.range(0));
    qzserver::Session& session = *store(rows).session;
    const QString params = qzbench::listStoreParams();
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
    qzserver::Connection& connection = store(rows).store->database->connection();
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
