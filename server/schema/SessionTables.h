#pragma once
// SessionTables: the tables of the application server's sign-in sessions, kept in the same
// store as the records so that several servers in front of one PostgreSQL database share them.
// They have a history of their own (qz_meta "session_schema_version"), apart from the records'
// schema (Schema.h), and are made by the server when it opens its store.
//
//   qz_session        one signed-in session: the SHA-256 of its token (the token itself is
//                     never stored), the operator, when it started, was last used and ends
//   qz_login_failure  failed sign-ins per login name and per client address, with the time
//                     of the last one, from which the wait before the next attempt is reckoned

#include "backend/Connection.h"

namespace qzserver::schema {

/// Makes the session tables or takes their missing steps, in one transaction. Throws
/// DatabaseError when the engine fails or the tables come from a newer program.
void migrateSessionTables(Connection& connection);

} // namespace qzserver::schema
