/*
 * Checks the store after a concurrent load by comparing three accounts of what happened: the
 * callers' tally, the audit table and the records as they now stand. The entry point first links
 * waiting audit rows in a write transaction, then runs the checks in one read transaction, so they
 * compare a single state of the database. Count checks look at audit rows from a given id on,
 * while record checks replay each record's whole history. Faults are collected as text rather than
 * stopping the run, so one call can report several.
 */
#include "LoadCheck.h"

#include "audit/AuditChain.h"
#include "backend/Transaction.h"
#include "services/RecordState.h"
#include "services/RecordStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <map>

namespace qzbench {
namespace {

// One audit row without its record key, which is the key of the map that holds it. The before and
// after texts stay unparsed, because histories are compared as text.
struct AuditLine {
    qint64 row = 0;
    int user = 0;
    QString action;
    QString before;
    QString after;
};

/// Every audit row, by record, in row order.
std::map<qint64, QList<AuditLine>> auditByItem(qzserver::Connection& connection) {
    std::map<qint64, QList<AuditLine>> lines;
    // The order matters: neighbours in each list are later compared as consecutive changes. There
    // is no lower bound on the id, so histories begin at a record's first row, even one written
    // before the load.
    const auto select = connection.prepare(QStringLiteral(
        "SELECT l_id, l_item, l_user, vc_action, vc_before, vc_after FROM qz_audit ORDER BY l_id"));
    while (select->step())
        lines[select->integer(1)].append({select->integer(0), int(select->integer(2)),
                                          select->text(3), select->text(4), select->text(5)});
    return lines;
}

/// The maker of the pending version in an audit text; 0 when there is none.
int pendingMaker(const QString& auditText) {
    // Text that is not a JSON object, such as "null", gives an empty object, and a missing
    // "pending" or "llr" then falls through to 0.
    const QJsonObject state = QJsonDocument::fromJson(auditText.toUtf8()).object();
    return state.value(QLatin1String("pending")).toObject().value(QLatin1String("llr")).toInt();
}

void checkRecords(qzserver::Connection& connection, const std::map<qint64, QList<AuditLine>>& lines,
                  QStringList& faults) {
    qzserver::RecordStore store(connection);
    for (const auto& [item, history] : lines) {
        // Two edits that both started from state S1 show up here: if row 5 goes S1 to S2 and row 6
        // goes S1 to S3, row 6's before text is not row 5's after text. A list exists only once a
        // row was appended to it, so first() and last() below have an element.
        for (qsizetype i = 1; i < history.size(); ++i) {
            if (history[i].before != history[i - 1].after)
                faults.append(QStringLiteral("record %1: audit row %2 does not start where row %3 "
                                             "left it (a change lost or applied twice)")
                                  .arg(item)
                                  .arg(history[i].row)
                                  .arg(history[i - 1].row));
        }
        if (history.first().before != QLatin1String("null"))
            faults.append(
                QStringLiteral("record %1: its first audit row is not its addition").arg(item));
        // The stored record is put through the audit's own text form, so the comparison is exact,
        // character by character.
        const QString now = qzserver::RecordState::toAuditText(store.read(item, false));
        if (now != history.last().after)
            faults.append(QStringLiteral("record %1 is not what its last audit row %2 says")
                              .arg(item)
                              .arg(history.last().row));
        for (const AuditLine& line : history) {
            // The maker is taken from the state before the review, where the reviewed change was
            // still pending.
            if (line.action == QLatin1String("verify") && pendingMaker(line.before) == line.user)
                faults.append(QStringLiteral("record %1: operator %2 reviewed their own change "
                                             "(audit row %3)")
                                  .arg(item)
                                  .arg(line.user)
                                  .arg(line.row));
        }
    }
    // The loop above visits only records that have audit rows, so records without any need their
    // own query.
    const auto unexplained =
        connection.prepare(QStringLiteral("SELECT COUNT(*) FROM qz_tovrin r WHERE NOT EXISTS"
                                          " (SELECT 1 FROM qz_audit a WHERE a.l_item = r.l_id)"));
    if (unexplained->step() && unexplained->integer(0) != 0)
        faults.append(QStringLiteral("%1 records have no audit row").arg(unexplained->integer(0)));
    // This asks the version rows themselves, independently of what the audit texts say.
    const auto selfReviewed = connection.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM qz_tovrin_version WHERE l_fhr IS NOT NULL AND l_fhr = l_llr"));
    if (selfReviewed->step() && selfReviewed->integer(0) != 0)
        faults.append(QStringLiteral("%1 versions were reviewed by their maker")
                          .arg(selfReviewed->integer(0)));
}

void checkCounts(qzserver::Connection& connection, const LoadOutcome& outcome, qint64 firstAuditRow,
                 QStringList& faults) {
    QMap<QString, qint64> written;
    const auto count = connection.prepare(QStringLiteral(
        "SELECT vc_action, COUNT(*) FROM qz_audit WHERE l_id >= ? GROUP BY vc_action"));
    // The bound is inclusive: the row with this id counts as part of the load.
    count->bind(1, firstAuditRow);
    while (count->step())
        written.insert(count->text(0), count->integer(1));
    for (const QString& action :
         {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete"),
          QStringLiteral("verify"), QStringLiteral("undo")}) {
        // An action absent from either map reads as 0, so one never attempted matches having no
        // audit rows.
        if (written.value(action) != outcome.succeeded.value(action))
            faults.append(QStringLiteral("%1: %2 audit rows for %3 successful calls")
                              .arg(action)
                              .arg(written.value(action))
                              .arg(outcome.succeeded.value(action)));
    }
    QSet<qint64> added;
    const auto adds = connection.prepare(
        QStringLiteral("SELECT l_item FROM qz_audit WHERE l_id >= ? AND vc_action = 'add'"));
    adds->bind(1, firstAuditRow);
    while (adds->step())
        added.insert(adds->integer(0));
    const QSet<qint64> answered(outcome.addedIds.cbegin(), outcome.addedIds.cend());
    // Answered keys 7, 7, 8 make a set of two from a list of three, which the set comparison below
    // could not reveal.
    if (answered.size() != outcome.addedIds.size())
        faults.append(QStringLiteral("one key was answered to two additions"));
    if (answered != added)
        faults.append(QStringLiteral("the keys the additions answered are not those audited"));
}

} // namespace

QStringList checkLoad(qzserver::Connection& connection, const LoadOutcome& outcome,
                      qint64 firstAuditRow) {
    // The last changes may have left their rows waiting for the chain.
    qzserver::inTransaction(connection, qzserver::TransactionMode::Write, [&] {
        // Linking writes to the database, so it has its own transaction, finished before the read
        // one begins.
        qzserver::linkWaitingAudit(connection, qzserver::ChainWait::Always);
    });
    return qzserver::inTransaction(connection, qzserver::TransactionMode::Read, [&] {
        QStringList faults;
        checkCounts(connection, outcome, firstAuditRow, faults);
        checkRecords(connection, auditByItem(connection), faults);
        const qzserver::AuditCheck chain = qzserver::verifyAudit(connection);
        if (!chain.intact)
            faults.append(QStringLiteral("audit chain broken: ") + chain.reason);
        else if (chain.waiting != 0)
            faults.append(QStringLiteral("%1 audit rows still wait for their link after the load")
                              .arg(chain.waiting));
        return faults;
    });
}

} // namespace qzbench
