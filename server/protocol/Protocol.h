#pragma once
// Protocol: the requests and answers that pass between the application server (qzserverd) and
// its clients, as server/PROTOCOL.md describes them. Both ends use these readers and writers,
// so that what one writes the other reads.
//
// Request bodies are small JSON objects; every reader here takes outside input, checks it
// completely and answers either the typed request or a reason the client can show.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <string>

namespace qzprotocol {

// --- the addresses and header names of the protocol ---
inline constexpr char kSessionPath[] = "/v1/session";
inline constexpr char kCallPath[] = "/v1/call";
inline constexpr char kProfilePath[] = "/v1/profile";
inline constexpr char kDatePath[] = "/v1/date";
/// The header of a call's answer that carries the business method's result code.
inline constexpr char kResultHeader[] = "Qz-Result";
inline constexpr char kJsonType[] = "application/json; charset=utf-8";
inline constexpr char kTextType[] = "text/plain; charset=utf-8";
/// The result a client reports for a call the server could not answer (as the services' own
/// "database failed" result): the connection failed, the session ended, the request was refused.
inline constexpr int kCallFailed = -2;

// --- limits of single fields (the whole request is bounded by the server's settings) ---
inline constexpr int kMaxLoginLength = 64;
inline constexpr int kMaxPasswordLength = 1024;
inline constexpr int kMaxServiceLength = 64;

/// The operator a session belongs to.
struct OperatorInfo {
    int id = 0;
    QString login;
    QString name;
};

struct SignInRequest {
    QString login;
    QString password;
};

struct SignInAnswer {
    QString token;
    OperatorInfo who;
    qint64 idleSeconds = 0;
    /// The session's absolute end, seconds since 1970 (UTC).
    qint64 expiresAt = 0;
};

struct CallRequest {
    QString service;
    QString params;
};

struct DictionaryItem {
    QString code;
    QString caption;
};

/// What the host services need of the operator besides business methods.
struct Profile {
    OperatorInfo who;
    /// Rights bits on the module's window.
    int formGrant = 0;
    /// Rights bits per account set the operator may see.
    QMap<int, int> bookGrants;
    /// The dictionaries by name ("用户账套", "用户列表", "基金账套", "管理账套").
    QMap<QString, QList<DictionaryItem>> dictionaries;
};

// --- requests: written by the client, read by the server ---
QByteArray writeSignIn(const SignInRequest& request);
std::optional<SignInRequest> readSignIn(const QByteArray& body, QString* error);
QByteArray writeCall(const CallRequest& request);
std::optional<CallRequest> readCall(const QByteArray& body, QString* error);
/// The token of an "Authorization: Bearer TOKEN" header; nothing for any other header.
std::optional<QString> readBearer(const std::string& authorization);

// --- answers: written by the server, read by the client ---
QByteArray writeSignInAnswer(const SignInAnswer& answer);
std::optional<SignInAnswer> readSignInAnswer(const QByteArray& body, QString* error);
QByteArray writeProfile(const Profile& profile);
std::optional<Profile> readProfile(const QByteArray& body, QString* error);
QByteArray writeDate(const QString& now);
std::optional<QString> readDate(const QByteArray& body, QString* error);
/// The body of every refused request: {"error": text}.
QByteArray writeError(const QString& text);
/// The text of an error body; the body itself (cut short) when it is not one.
QString readError(const QByteArray& body);

// --- certificate fingerprints, as the settings give them for pinning ---
/// A SHA-256 digest as "AB:CD:…" (upper-case hexadecimal pairs), as `openssl x509 -fingerprint
/// -sha256` shows it.
QString fingerprintText(const QByteArray& sha256);
/// The digest of a fingerprint written with or without colons, in either case; empty for a
/// text that is not 32 bytes of hexadecimal.
QByteArray fingerprintDigest(const QString& text);

} // namespace qzprotocol
