/*
 * Makes a P-256 key with a self-signed certificate and writes both as PEM, or reads a certificate
 * back; either way the answer is the certificate's SHA-256 fingerprint. Key and certificate are
 * complete in memory before a file is created, so a failure to generate them leaves nothing on
 * disk. Smart pointers own the OpenSSL objects and open files, so an early return releases them.
 * Failures of the public functions pass through one helper that adds OpenSSL's reason and empties
 * its error queue.
 */
#include "Certificate.h"

#include "protocol/Addresses.h"
#include "protocol/Protocol.h"

#include <fcntl.h>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

namespace qzserverd {
namespace {

struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCertificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using CertificatePtr = std::unique_ptr<X509, FreeCertificate>;
using FilePtr = std::unique_ptr<FILE, CloseFile>;

// Answers nullopt so that a caller can fail in a single return statement. Without a queued OpenSSL
// error, as when a file could not be opened, the reason stands alone.
std::optional<QString> fail(QString* error, const QString& reason) {
    if (error) {
        const unsigned long code = ERR_get_error();
        *error = code ? reason + QStringLiteral("：") +
                            QString::fromLatin1(ERR_error_string(code, nullptr))
                      : reason;
    }
    // The queue belongs to the thread and outlives this call, so it is emptied even when `error`
    // is null; an old entry would otherwise be attached to a later failure.
    ERR_clear_error();
    return std::nullopt;
}

/// A new file for writing with `mode`; null when it exists or cannot be made.
FilePtr createFile(const QString& path, mode_t mode) {
    // O_EXCL makes the existence check and the creation one step, and the mode applies from
    // creation, so a key file is never briefly open to others.
    const int descriptor =
        ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, "w");
    // A failed fdopen() leaves the descriptor ours to close; after success the FILE owns it.
    if (!file)
        ::close(descriptor);
    return FilePtr(file);
}

QString subjectAltNames(const QStringList& names) {
    QStringList entries;
    for (const QString& name : names) {
        const bool isAddress = qzprotocol::IsIpAddress(name);
        entries.append((isAddress ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name);
    }
    return entries.join(u',');
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext()
// stores a copy, so the extension is freed whether or not it was added.
bool addExtension(X509* certificate, int nid, const QString& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.toUtf8().constData());
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Needs at least one name, since the first becomes the common name; the caller checks this.
CertificatePtr makeCertificate(EVP_PKEY* key, const QStringList& names, int days) {
    CertificatePtr certificate(X509_new());
    if (!certificate)
        return nullptr;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    serial[0] &= 0x7f; // a positive serial number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet =
        number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    const QByteArray commonName = names.first().toUtf8();
    // The order matters: the subject is filled before it is copied as issuer, and signing comes
    // last because it covers everything set before. Version 2 encodes X.509 v3, which extensions
    // require. Starting 60 seconds ago tolerates a client clock slightly behind. Widening `days`
    // to long before multiplying avoids int overflow, which would begin at 24856 days.
    const bool made =
        serialSet && X509_set_version(certificate.get(), 2) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60) &&
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), long(days) * 24 * 3600) &&
        X509_set_pubkey(certificate.get(), key) == 1 &&
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.constData()),
                                   -1, -1, 0) == 1 &&
        X509_set_issuer_name(certificate.get(), subject) == 1 &&
        addExtension(certificate.get(), NID_subject_alt_name, subjectAltNames(names)) &&
        addExtension(certificate.get(), NID_basic_constraints,
                     QStringLiteral("critical,CA:TRUE")) &&
        addExtension(certificate.get(), NID_key_usage,
                     QStringLiteral("critical,digitalSignature,keyCertSign")) &&
        addExtension(certificate.get(), NID_ext_key_usage, QStringLiteral("serverAuth")) &&
        X509_sign(certificate.get(), key, EVP_sha256()) > 0;
    return made ? std::move(certificate) : nullptr;
}

// The digest covers the whole encoded certificate, so a new certificate for the same key has
// another fingerprint.
QString fingerprintOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(certificate, EVP_sha256(), digest, &length);
    return qzprotocol::fingerprintText(
        QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length)));
}

} // namespace

std::optional<QString> MakeSelfSignedCertificate(const QString& certificateFile,
                                                 const QString& keyFile, const QStringList& names,
                                                 int days, QString* error) {
    if (names.isEmpty())
        return fail(error, QStringLiteral("证书至少需要一个主机名或地址"));
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return fail(error, QStringLiteral("无法生成密钥"));
    CertificatePtr certificate = makeCertificate(key.get(), names, days);
    if (!certificate)
        return fail(error, QStringLiteral("无法生成证书"));

    // An existing key file ends the call here, before the certificate file is touched.
    FilePtr keyOut = createFile(keyFile, 0600);
    if (!keyOut)
        return fail(error, QStringLiteral("无法新建密钥文件 %1（已存在或无法写入）").arg(keyFile));
    // No cipher is given, so the key is stored unencrypted and the file mode is what restricts
    // access.
    if (PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return fail(error, QStringLiteral("无法写入密钥文件 %1").arg(keyFile));
    FilePtr certificateOut = createFile(certificateFile, 0644);
    if (!certificateOut)
        return fail(error,
                    QStringLiteral("无法新建证书文件 %1（已存在或无法写入）").arg(certificateFile));
    if (PEM_write_X509(certificateOut.get(), certificate.get()) != 1)
        return fail(error, QStringLiteral("无法写入证书文件 %1").arg(certificateFile));
    return fingerprintOf(certificate.get());
}

std::optional<QString> CertificateFingerprint(const QString& certificateFile, QString* error) {
    FilePtr file(std::fopen(certificateFile.toLocal8Bit().constData(), "r"));
    if (!file)
        return fail(error, QStringLiteral("无法读取证书文件 %1").arg(certificateFile));
    // Reading stops after the first certificate block, so further chain certificates do not affect
    // the fingerprint.
    CertificatePtr certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return fail(error, QStringLiteral("%1 中没有证书").arg(certificateFile));
    return fingerprintOf(certificate.get());
}

} // namespace qzserverd
