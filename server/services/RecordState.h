#pragma once
// RecordState: a performance-fee record as stored, with its current and its pending version.
//
// A record lives in one account set for its whole life. It has a current version (l_xgbz 1)
// once an addition has been accepted, and at most one pending version awaiting review: an
// addition (2, the record has no current version yet), a modification (3) or a deletion (4,
// carrying the values it would delete). The pending version belongs to the operator who made
// it (its maker); the current one remembers its maker and, when it went through review, its
// reviewer.

#include "services/Decimal.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qzserver {

/// Formats of the amount columns: per-unit amount, entitlement shares, entitlement amount.
inline constexpr Decimal::Format kPerUnitAmountFormat{9, 10};
inline constexpr Decimal::Format kSharesFormat{2, 12};
inline constexpr Decimal::Format kAmountFormat{2, 12};

/// Values of l_xgbz.
enum VersionFlag : int { vfCurrent = 1, vfAddition = 2, vfModification = 3, vfDeletion = 4 };

/// The values of one version, as the editor edits them.
struct RecordValues {
    int type = 2; // 0 分红, 1 拆分, 2 业绩报酬
    QDate registrationDate;
    QDate exRightDate;
    QString fundCode;
    Decimal perUnitAmount;
    Decimal shares;
    Decimal amount;

    friend bool operator==(const RecordValues&, const RecordValues&) = default;
};

struct RecordVersion {
    int flag = vfCurrent;
    RecordValues values;
    int maker = 0;
    QString madeAt;              // UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ"
    std::optional<int> reviewer; // the current version's, when it was reviewed
    QString reviewedAt;
};

struct RecordState {
    qint64 id = 0;
    int accountSet = 0;
    std::optional<RecordVersion> current;
    std::optional<RecordVersion> pending;

    /// The record as the audit table keeps it: compact JSON with sorted keys, Null for a
    /// version that is not there ({"current":…,"pending":…}); "null" for no record at all.
    static QString toAuditText(const std::optional<RecordState>& state);
};

} // namespace qzserver
