#pragma once
// RecordList: the list service's result, read from the database straight into a record set.
//
// With review on, each record shows its pending version when it has one (state 2, 3 or 4 as
// its l_xgbz, the maker in vc_llr, no reviewer), otherwise its current version. With review
// off, only current versions are listed: a record that is still a pending addition does not
// exist for a client that does not review. A current version shows state 1 ("复核") when it
// went through review (its reviewer in VC_FHR) and 0 ("未复核") when it was made without review
// (on an account set that does not require it, with Verify 0); its maker is in vc_llr either
// way. State 5 ("作废") never occurs: a reviewed deletion removes the record.
//
// A pending row carries in vc_stamp the stamp of its version (ReviewStamp.h), which review and
// withdrawal send back; rows of current versions leave it Null.
//
// vc_fundname is the fund as the list shows it: its code and name joined by "_"
// ("000001_华夏成长"), the way the account-set dictionaries join code and caption.

#include "backend/Connection.h"

#include <QList>
#include <data/Recordset.h>

namespace qzserver {

/// The records of the account sets `accountSets` (already checked as visible), by key.
ado::RecordsetPtr listRecords(Connection& connection, const QList<int>& accountSets, bool reviewOn);

} // namespace qzserver
