#pragma once
// Seeds: the operators, account sets, funds, rights and records a new store starts with, read
// from a JSON file (server/seed/demo.json is the demo one, installed as seed/demo.json beside
// the programs; server/seed/README.md describes the format and the demo operators).
//
// Passwords are given in clear in the file, as documented demo values, and reach the database
// only as Argon2id hashes.

#include "qzserver/Database.h"
#include "qzserver/Passwords.h"

#include <QString>

namespace qzserver {

/// The demo seed installed beside the programs: <folder of the program>/seed/demo.json.
QString demoSeedPath();

/// Loads the seed file at `path` into `database`, in one transaction. The store must be empty
/// (Database::isEmpty). Answers false, with the reason in `error` when given and nothing
/// written, when the file cannot be read, is not a seed (every value is checked as the
/// services check it, naming the entry at fault), or the store is not empty.
bool loadSeed(Database& database, const QString& path,
              PasswordCost cost = PasswordCost::Interactive, QString* error = nullptr);

} // namespace qzserver
