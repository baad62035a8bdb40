#pragma once
// ServerClient: a client of the application server (qzserverd): sign in and out, business
// methods, the operator's profile and the database date, over one kept-alive connection.
//
// Certificates: the server's is checked against the system's trust store, or against the CA
// file given, and must name the host connected to. A certificate that is not trusted so is
// refused unless its SHA-256 fingerprint is pinned; with a pin given, only that certificate is
// accepted. Plain http:// URLs are accepted for loopback hosts only, since passwords and
// session tokens travel in them.
//
// A client belongs to one thread at a time.

#include "Protocol.h"

#include <QString>
#include <memory>
#include <optional>

namespace qzprotocol {

struct ServerEndpoint {
    /// https://host:port (or http://127.0.0.1:port for a server on this machine)
    QString url;
    /// A PEM file of the CAs to trust instead of the system's store; empty: the system's.
    QString caFile;
    /// The SHA-256 fingerprint of the one certificate to accept; empty: none pinned.
    QString pinnedFingerprint;
    /// Seconds to wait for each answer (a connection is given at most kConnectSeconds).
    int timeoutSeconds = 60;
};

class ServerClient {
public:
    /// Seconds to wait for a connection to be made, so that an unreachable server is reported
    /// (and a host exits) soon.
    static constexpr int kConnectSeconds = 10;

    /// A client for `endpoint`; null, with the reason in `error`, for a URL it cannot use.
    /// Nothing is sent yet.
    static std::unique_ptr<ServerClient> create(const ServerEndpoint& endpoint, QString* error);
    /// Signs out when signed in.
    ~ServerClient();
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    /// Signs in; the operator, or nothing with the server's or the connection's reason in
    /// `error`. A new sign-in replaces the session held before.
    std::optional<OperatorInfo> signIn(const QString& login, const QString& password,
                                       QString* error);
    /// Ends the session; the client is signed out even when the server cannot be reached.
    void signOut();
    bool isSignedIn() const;
    std::optional<OperatorInfo> signedInOperator() const;

    /// Runs a business method: its result code with the result record set in `data`, or a
    /// negative code with the reason in `error` (the service's own text, or the protocol's or
    /// the connection's: those answer qzserver's resultFailed, -2).
    int call(const QString& service, const QString& params, QString& data, QString& error);
    std::optional<Profile> profile(QString* error);
    /// The database's local date and time, "yyyy-MM-dd HH:mm:ss".
    std::optional<QString> databaseDate(QString* error);

    class Impl;

private:
    explicit ServerClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace qzprotocol
