#pragma once
// TovrinServices: the business services of the performance-fee records, each run for one
// operator inside the transaction the session opened for the call.
//
// | service                     | parameters                                        | answer |
// |-----------------------------|---------------------------------------------------|--------|
// | QZTOVRIN_PLUS_LIST          | FundID (account sets "1,2"), Verify               | list   |
// | QZTOVRIN_PLUS_VIEW          | ItemID, Verify, [Action View|Edit]                | record |
// | QZTOVRIN_PLUS_ADD           | ItemID 0, ztbh, type, cqrq, djrq, fundcode,       | key    |
// |                             | dwsqje, qyfe, qyje, Verify                        |        |
// | QZTOVRIN_PLUS_EDIT          | as ADD with ItemID the key                        | 0      |
// | QZTOVRIN_PLUS_DEL           | Verify, ItemID                                    | 0      |
// | QZTOVRIN_PLUS_VERIFY        | ItemID, Stamp                                     | 0      |
// | QZTOVRIN_PLUS_UNDO          | ItemID, Stamp                                     | 0      |
// | QZTOVRIN_PLUS_GetFundCode   | ztbh                                              | funds  |
// | GetZTMC_List_Trade          | ZTBH (account sets "1,2")                         | name   |
//
// The rules, all enforced here whatever the client does:
// - An operator reaches only the account sets granted to them (a record of another account set
//   is answered as not existing); add, edit and withdraw need
//   rights bit 1, delete bit 2, review bit 4 on the record's account set.
// - Verify 1 (review on): add, edit and delete make or update the operator's pending version;
//   review applies it (an addition becomes current, a modification replaces the current
//   values, a deletion removes the record) and needs a reviewer who is not its maker;
//   withdrawal discards it and is the maker's alone. Both carry the Stamp of the pending
//   version the operator listed or viewed (vc_stamp, ReviewStamp.h) and are refused when the
//   pending version is no longer that one. Another operator's pending version is
//   never overwritten: changes wait until it is reviewed or withdrawn.
// - Verify 0 (review off) changes the current version at once, leaving it unreviewed (state
//   0); an account set that requires review refuses it, and so does a record with a pending
//   version.
// - A record stays in its account set; its fund must be one of that account set's; its
//   ex-right date is not before its registration date.
// - An edit that changes nothing is accepted and writes nothing.
// - Every accepted change and review is written to qz_audit with the record before and after.
//
// The query service answers, with Verify 1, the current version and then the pending one (so a
// pending modification gives two rows); with Verify 0 only the current version, and a record
// that is still a pending addition is refused. Its rows carry l_id, l_ztbh, l_type, d_djrq,
// d_cqrq, vc_fundcode, en_dwsqje, en_qyfe, en_qyje, l_xgbz, vc_llr, VC_FHR and vc_stamp (the
// pending row's stamp; Null on the current row). Action "Edit"
// also asks for the edit right.
//
// The name service answers one row whose vc_name is the account sets' names in the order
// given, joined by "," (one name for one account set), so that the whole FundID text of a list
// has its name.

#include "backend/Connection.h"

#include <QString>

namespace qzserver {

class Directory;
class RecordStore;

/// What a service works with during one call.
struct ServiceContext {
    Connection& connection;
    Directory& directory;
    RecordStore& store;
    int user;
    QString now; // the call's moment, UTC (audit and version times)
};

/// A successful answer: the result code (0, or the new key of an addition) and the result
/// record set as ADO XML (empty when the service answers none).
struct ServiceOutcome {
    int code = 0;
    QString data;
};

struct ServiceEntry {
    const char* name;
    TransactionMode mode;
    /// Runs the service; throws ServiceError for a refused request.
    ServiceOutcome (*run)(ServiceContext& context, const QString& params);
};

/// The service of that name (exact spelling); null when there is none.
const ServiceEntry* findService(const QString& name);

} // namespace qzserver
