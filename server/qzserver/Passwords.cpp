/*
 * Makes and checks Argon2id password hashes through libsodium and counts each computation as it
 * begins. A hash of random bytes, made on first need, takes the place of a stored one when there
 * is no account to check, so that refusal goes through the same verification as a wrong password.
 * The hashing functions start libsodium themselves, so callers have nothing to set up.
 */
#include "qzserver/Passwords.h"

#include <QByteArray>
#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace qzserver {
namespace {

void startSodium() {
    // sodium_init answers 1 when the library is already running, so only a negative result counts
    // as failure and repeated calls are fine.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::atomic<quint64> g_computations{0};

// A hash of random bytes, made once, that no typed password matches.
const QString& unmatchableHash() {
    // Initialising a local static is thread-safe, so threads that arrive together share one hash.
    static const QString unmatchable = [] {
        startSodium();
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        return hashPassword(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(secret), sizeof secret).toHex()));
    }();
    return unmatchable;
}

} // namespace

QString hashPassword(const QString& password, PasswordCost cost) {
    startSodium();
    ++g_computations;
    const QByteArray utf8 = password.toUtf8();
    const bool interactive = cost == PasswordCost::Interactive;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, utf8.constData(), quint64(utf8.size()),
            interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN,
            interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN,
            crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password) {
    startSodium();
    const QByteArray stored = hash.toLatin1();
    // Any other text is turned away before the counter, since no Argon2id work is done for it.
    if (!stored.startsWith("$argon2id$"))
        return false;
    const QByteArray utf8 = password.toUtf8();
    ++g_computations;
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) ==
           0;
}

void prepareNoPassword() {
    unmatchableHash();
}

bool verifyNoPassword(const QString& password) {
    verifyPassword(unmatchableHash(), password);
    return false;
}

quint64 passwordComputations() {
    return g_computations;
}

} // namespace qzserver
