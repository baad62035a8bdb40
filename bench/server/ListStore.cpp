/*
 * Builds one bench database per requested row count and hands the same one back on later calls.
 * listStore opens a new file in a temporary folder, then has fill write the users, the account
 * set, the funds and the records in a single write transaction. Each record's values follow from
 * its id alone, so two stores of one size hold the same records.
 */
#include "ListStore.h"

#include "backend/Transaction.h"
#include "qzserver/Passwords.h"

#include <QDate>
#include <QVariantList>
#include <map>

namespace qzbench {
namespace {

constexpr int kFunds = 20;

// Values fill the placeholders in order, counted from 1. A QString is bound as text and everything
// else through toLongLong, so a fraction passed here would lose its decimals.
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

    // Both statements are prepared once and reset for each id, since SQLite takes no new bindings
    // on a statement that is still mid-run.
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
        // The remainder keeps the code among those inserted above: id 45 gets 100005.
        version->bind(4, QString::number(100000 + id % kFunds));
        version->bind(5, QStringLiteral("0.%1").arg(id % 1000000000, 9, 10, QChar(u'0')));
        // Amounts are built as text with padded decimals: id 105 gives 3885.05 here and 315.08
        // below.
        version->bind(6, QStringLiteral("%1.%2").arg(id * 37).arg(id % 100, 2, 10, QChar(u'0')));
        version->bind(7, QStringLiteral("%1.%2").arg(id * 3).arg(id % 97, 2, 10, QChar(u'0')));
        version->step();
    }
}

} // namespace

ListStore& listStore(int rows) {
    static std::map<int, ListStore> stores;
    auto found = stores.find(rows);
    if (found != stores.end())
        return found->second;
    // A std::map leaves its elements in place, so references handed out earlier stay valid when
    // another size is added.
    ListStore& made = stores[rows];
    made.folder = std::make_unique<QTemporaryDir>();
    made.url = made.folder->filePath("bench.db");
    QString error;
    made.database = qzserver::Database::open(made.url, &error);
    if (!made.database)
        qFatal("cannot open the bench store: %s", qPrintable(error));
    qzserver::Connection& connection = made.database->connection();
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write,
                            [&] { fill(connection, rows); });
    return made;
}

QString listStoreParams() {
    // FundID must equal the l_ztbh that fill gives the account set.
    return QStringLiteral("<param FundID=\"1\" Verify=\"1\"/>");
}

} // namespace qzbench
