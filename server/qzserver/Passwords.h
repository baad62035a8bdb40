#pragma once
// Operator passwords: stored only as Argon2id hashes in libsodium's string form
// ("$argon2id$v=19$m=…,t=…,p=1$salt$hash"), which carries its own salt and cost, so a hash made
// at any cost verifies with the same call.

#include <QString>

namespace qzserver {

enum class PasswordCost {
    /// libsodium's interactive limits (64 MiB, a fraction of a second): real operators.
    Interactive,
    /// libsodium's minimal limits: throwaway databases (tests, screenshots), where the speed of
    /// seeding and logging in matters and the passwords are public demo values.
    Minimal,
};

/// The Argon2id hash of `password`. Throws std::runtime_error when libsodium cannot start or
/// runs out of memory.
QString hashPassword(const QString& password, PasswordCost cost = PasswordCost::Interactive);

/// Whether `password` matches `hash`; false for a text that is no Argon2id hash.
bool verifyPassword(const QString& hash, const QString& password);

/// Makes the hash verifyNoPassword checks against, once per process. Called before the first
/// login, so that no login pays for it and an unknown name is refused in the time a wrong
/// password is.
void prepareNoPassword();

/// Takes as long as checking a password against an interactive-cost hash and answers false:
/// for a login name that does not exist, so that the time of a refusal does not tell which
/// names do.
bool verifyNoPassword(const QString& password);

/// How many Argon2id computations (hashes made and hashes checked) this process has run: the
/// work a login costs, counted, so that tests compare the work of two refusals instead of their
/// times.
quint64 passwordComputations();

} // namespace qzserver
