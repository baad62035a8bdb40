#pragma once
// Schema: creates the tables of a new store and brings an older one up to date. Each step of
// the schema's history has a number; the store records the last step it has taken in
// qz_meta ("schema_version"), and opening a store takes the steps it lacks, in one
// transaction, while other openers wait (PostgreSQL: an advisory lock; SQLite: the write lock).
//
// The tables, the same on both engines apart from column types:
//   qz_user          operators: number, login name, name, Argon2id password hash
//   qz_book          account sets: number, name, kind (1 fund book "基金账套", 2 managed
//                    account "管理账套"), whether changes must be reviewed
//   qz_fund          the funds of each account set, in their listed order
//   qz_book_grant    an operator's rights on an account set; a row makes the account set
//                    visible to the operator, its bits (1 edit/add/withdraw, 2 delete,
//                    4 review) say what they may do
//   qz_form_grant    an operator's rights on a window, by window name
//   qz_tovrin        performance-fee records: key and account set, fixed for the record's life
//   qz_tovrin_version  their versions: slot 0 the current version (l_xgbz 1), slot 1 the
//                    pending one (l_xgbz 2 addition, 3 modification, 4 deletion); the primary
//                    key (record, slot) allows at most one of each, a check ties the flag to the
//                    slot, and foreign keys keep the version in its record's account set and its
//                    fund in that account set
//   qz_audit         every accepted change and review: who, when, what, the record before and
//                    after (vc_hash: the row's hash in the chain of stores written before the
//                    chain had a table of its own; empty in later rows)
//   qz_audit_link    the audit hash chain (audit/AuditChain.h): place, audit row, previous
//                    hash, hash
//   qz_audit_queue   numbers of audit rows still waiting for their link
// Triggers refuse UPDATE and DELETE (and TRUNCATE on PostgreSQL) of the rows of qz_audit and
// qz_audit_link.
// Amounts are exact: NUMERIC on PostgreSQL, canonical decimal text of the column's scale on
// SQLite; dates are ISO "yyyy-MM-dd" (DATE on PostgreSQL, checked text on SQLite).

#include "backend/Connection.h"

namespace qzserver::schema {

/// The schema step this program writes and reads.
int currentVersion();

/// Creates the tables or takes the missing steps. Throws DatabaseError when the engine fails
/// or the store comes from a newer program (its version is above currentVersion()).
void migrate(Connection& connection);

} // namespace qzserver::schema
