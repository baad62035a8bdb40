#pragma once
// Certificate: the server's TLS key and certificate. For a first start the server makes a
// self-signed pair; clients then trust it by its SHA-256 fingerprint (pinning) or an operator
// replaces it with one from the organisation's CA.

#include <QString>
#include <QStringList>
#include <optional>

namespace qzserverd {

/// Makes a new P-256 key and a self-signed certificate, valid for `days`, for `names` (host
/// names or IP addresses; the first is also the subject's common name), and writes them in PEM
/// form: the key readable by this user only, never over an existing file. Answers the
/// certificate's SHA-256 fingerprint; nothing, with the reason in `error`, on failure.
std::optional<QString> MakeSelfSignedCertificate(const QString& certificateFile,
                                                 const QString& keyFile, const QStringList& names,
                                                 int days, QString* error);

/// The SHA-256 fingerprint of the (first) certificate in a PEM file; nothing, with the reason,
/// when the file holds none.
std::optional<QString> CertificateFingerprint(const QString& certificateFile, QString* error);

} // namespace qzserverd
