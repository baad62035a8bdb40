#pragma once
// ReviewStamp: names one pending version of a record by what a reviewer sees of it: its kind,
// its maker and every value. The list and the query service hand the stamp out with each
// pending row (field vc_stamp); review and withdrawal send back the stamp of what the operator
// listed or viewed, and are refused when the pending version no longer carries it, so that a
// change made between the look and the decision is never approved unseen.
//
// The stamp is a 128-bit BLAKE2b hash (libsodium's generic hash) in lower-case hex over the
// record's key and the version as stored, each field length-prefixed. It is no secret and
// carries no rights: it only tells versions apart.

#include "services/RecordState.h"

#include <QString>
#include <QStringView>
#include <string_view>

namespace qzserver {

/// The stored texts of a pending version (UTF-8, as the engine hands them back: dates
/// "yyyy-MM-dd", amounts in their canonical decimal text).
struct StampedVersion {
    qint64 id = 0;
    qint64 flag = 0;
    qint64 maker = 0;
    qint64 type = 0;
    std::string_view registrationDate;
    std::string_view exRightDate;
    std::string_view fundCode;
    std::string_view perUnitAmount;
    std::string_view shares;
    std::string_view amount;
};

/// The number of hex digits of a stamp.
inline constexpr qsizetype kReviewStampLength = 32;

QString reviewStamp(const StampedVersion& version);
/// The stamp of `pending`, the pending version of record `id`.
QString reviewStamp(qint64 id, const RecordVersion& pending);

/// Whether `text` has the shape of a stamp (kReviewStampLength lower-case hex digits).
bool isReviewStampShaped(QStringView text);

} // namespace qzserver
