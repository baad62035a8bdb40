#pragma once
// ServerSettings: what the application server is to do, from its own settings file (an ini
// file; README.md shows one). The file holds the database's credentials, so it is used only
// when it belongs to the user running the server and nobody else may read or write it.
//
//   [Database]  Url=               an SQLite file or postgresql://user:password@host/db
//   [Listen]    Address=0.0.0.0    Port=8443
//               Plain=0            1 (or on, true, yes): plain HTTP instead of HTTPS, on a
//                                  loopback address only
//   [Tls]       Certificate=server.crt  Key=server.key   (relative to the settings file; a
//               missing pair is made self-signed at the first start)
//               Names=localhost,127.0.0.1   what a self-signed certificate is made for
//   [Server]    Workers=32  MaxRequestBytes=4194304
//               ReadTimeoutSeconds=10   a request (headers and body; for the first one on an
//                                       HTTPS connection the TLS handshake too) must arrive
//                                       whole within this of its first byte, else the
//                                       connection is shut unanswered
//               WriteTimeoutSeconds=120 an answer must be taken whole by the client within
//                                       this of its first byte, else the connection is reset
//                                       and the worker is free; each request on a kept-alive
//                                       connection has it afresh. A list answer is about 210
//                                       bytes a record: 120 s carries 10^5 records (21 MB)
//                                       over 1.5 Mbit/s, 10^4 over 150 kbit/s
//               KeepAliveSeconds=5      a connection closes after this without a (next) request
//               StatementTimeoutSeconds=30
//               TrustedProxies=         addresses or networks (10.0.0.0/8, ::1, fd00::/8, ...),
//                                       comma-separated, of proxies in front of the server: only
//                                       from them is X-Forwarded-For believed, and the client
//                                       is its rightmost address that is not such a proxy (the
//                                       address the wait after failed sign-ins is counted for);
//                                       empty: the header is ignored and the peer is the client
//   [Sessions]  IdleMinutes=30  AbsoluteHours=12

#include "SessionStore.h"
#include "TrustedProxies.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qzserverd {

struct ServerSettings {
    QString databaseUrl;
    QString address = QStringLiteral("0.0.0.0");
    /// 0: any free port (tests).
    int port = 8443;
    bool plain = false;
    QString certificateFile;
    QString keyFile;
    QStringList certificateNames{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    int workers = 32;
    qint64 maxRequestBytes = 4 * 1024 * 1024;
    int readTimeoutSeconds = 10;
    int writeTimeoutSeconds = 120;
    int keepAliveSeconds = 5;
    int statementTimeoutSeconds = 30;
    SessionPolicy sessions;
    TrustedProxies trustedProxies;
};

/// Reads the settings file `path`. Answers nothing, with the reason in `error`, when it does
/// not exist, is not the running user's own, may be read or written by others, or lacks the
/// database URL or gives a value out of range.
std::optional<ServerSettings> ReadServerSettings(const QString& path, QString* error);

/// Why a file that holds secrets may not be used: it is not the running user's, or others may
/// read or write it. Empty when it is fine.
QString PrivateFileProblem(const QString& path);

} // namespace qzserverd
