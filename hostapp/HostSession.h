#pragma once
// HostSession: the host's connection to its server side (its own database, or an application
// server), the logged-in operator, and the host services that hand both to the host library
// and so to every module.

#include "HostOptions.h"
#include "OperatorLink.h"
#include "protocol/ServerClient.h"
#include "qzserver/Database.h"

#include <QString>
#include <memory>

namespace qzhost {

class HostSession {
public:
    /// Opens the database at `url` (OpenStore); a new, empty store gets the demo seed when
    /// `seedDemo` is set (the demo operators have public passwords: only for the default demo
    /// file or when asked for). Answers null, with the reason in `error`, when the store cannot
    /// be opened or seeded, or has no operator to log in.
    static std::unique_ptr<HostSession> open(const QString& url, bool seedDemo, QString* error);
    /// Works through the application server at `endpoint`; nothing is sent before the login.
    /// Answers null, with the reason in `error`, for an endpoint that cannot be used.
    static std::unique_ptr<HostSession> connect(const qzprotocol::ServerEndpoint& endpoint,
                                                QString* error);
    /// Takes the host services away again.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    OperatorLink& session() { return *m_link; }

    /// Installs the host services over this session: business methods, operator, rights,
    /// dictionaries, database date and the module's review mode.
    void installHostServices(int reviewMode);

private:
    explicit HostSession(std::unique_ptr<OperatorLink> link) : m_link(std::move(link)) {}

    std::unique_ptr<OperatorLink> m_link;
};

/// Opens the store at `url`; for an SQLite file, a missing folder is created first, readable by
/// its owner only (0700), as the file itself is (0600). Answers null, with the reason in
/// `error`, when it cannot be opened.
std::unique_ptr<qzserver::Database> OpenStore(const QString& url, QString* error);

/// The application server the options name, with their certificate settings.
qzprotocol::ServerEndpoint ServerEndpointOf(const HostOptions& options);

/// The first line of a password file, without its line end. Answers nothing, with the reason
/// in `error`, when the file cannot be read.
std::optional<QString> ReadPasswordFile(const QString& path, QString* error);

} // namespace qzhost
