/*
 * Creates a HostSession over one of two links, an embedded store or an application server, and
 * exposes it to modules as a set of callbacks. For a store, the folder is made, the database
 * opened and, if empty, seeded or refused before any session exists. The callbacks reach back into
 * the session through its link, so they are valid only while it lives, and the destructor
 * withdraws them. Two helpers turn options and a password file into what connecting and logging in
 * need.
 */
#include "HostSession.h"

#include "EmbeddedLink.h"
#include "HostServices.h"
#include "RemoteLink.h"
#include "qzserver/DemoSeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace qzhost {

namespace {

/// Creates the missing folders of `folder`, each for its owner only.
bool makeOwnFolder(const QString& folder, QString* error) {
    const QString absolute = QDir(folder).absolutePath();
    QString path;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        // Grows the path one part at a time, so "/a/b/c" tries "/a", "/a/b" and "/a/b/c". Folders
        // that already exist keep their permissions.
        path += u'/' + part;
        if (QFileInfo(path).isDir())
            continue;
        // EEXIST is tolerated because another process may create the folder between the check
        // above and this call.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("无法创建文件夹 %1：%2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<qzserver::Database> OpenStore(const QString& url, QString* error) {
    // A PostgreSQL URL is no file path, so no folder is derived from it.
    if (!qzserver::Database::isPostgresUrl(url) && !makeOwnFolder(QFileInfo(url).path(), error))
        return nullptr;
    return qzserver::Database::open(url, error);
}

std::unique_ptr<HostSession> HostSession::open(const QString& url, bool seedDemo, QString* error) {
    std::unique_ptr<qzserver::Database> database = OpenStore(url, error);
    if (!database)
        return nullptr;
    // The emptiness check and the seeding may throw; callers expect a null result with a reason,
    // so exceptions are turned into that here.
    try {
        if (database->isEmpty()) {
            // Without operators nobody could log in, so an empty store that is not to be seeded is
            // refused with a hint on creating the first administrator.
            if (!seedDemo) {
                if (error)
                    *error = QStringLiteral(
                        "数据库中还没有操作员：请先用 qzhost admin create-admin LOGIN NAME "
                        "创建第一个管理员（演示数据只在默认的演示数据库或给出 --seed-demo "
                        "时装入）");
                return nullptr;
            }
            if (!qzserver::loadSeed(*database, qzserver::demoSeedPath(),
                                    qzserver::PasswordCost::Interactive, error))
                return nullptr;
        }
    } catch (const std::exception& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        return nullptr;
    }
    return std::unique_ptr<HostSession>(
        new HostSession(std::make_unique<EmbeddedLink>(std::move(database))));
}

std::unique_ptr<HostSession> HostSession::connect(const qzprotocol::ServerEndpoint& endpoint,
                                                  QString* error) {
    std::unique_ptr<RemoteLink> link = RemoteLink::create(endpoint, error);
    if (!link)
        return nullptr;
    return std::unique_ptr<HostSession>(new HostSession(std::move(link)));
}

HostSession::~HostSession() {
    // The installed callbacks hold `this`. Replacing them with an empty set here, while m_link
    // still exists, keeps modules from calling into a destroyed session. It happens even if this
    // session never installed any.
    qz::InstallHostServices({});
}

void HostSession::installHostServices(int reviewMode) {
    qz::HostServices services;
    // Capturing `this` works because a session can be neither copied nor moved, so its address
    // stays the same.
    services.businessMethod = [this](const QString& service, const QString& params, QString& data,
                                     QString& error) {
        return m_link->businessMethod(service, params, data, error);
    };
    services.currentUserID = [this] {
        return m_link->currentUserID();
    };
    services.formGrant = [this](const QWidget*) {
        return m_link->formGrant();
    };
    services.bookGrant = [this](int accountSet) {
        return m_link->bookGrant(accountSet);
    };
    services.dictionary = [this](const QString& name) {
        QList<qz::DictionaryEntry> entries;
        // Copies the entries into the host library's own type, so modules need not know the
        // server's.
        for (const qzserver::CodeCaption& entry : m_link->dictionary(name))
            entries.append({entry.code, entry.caption});
        return entries;
    };
    services.databaseDate = [this] {
        const QDateTime now = m_link->databaseDate();
        // If the link gives no valid date, this machine's clock is used instead.
        return now.isValid() ? vcl::toDateTime(now) : vcl::Now();
    };
    // The mode is captured by value; changing it later takes another installHostServices call.
    services.reviewMode = [reviewMode](const QString&) {
        return reviewMode;
    };
    qz::InstallHostServices(std::move(services));
}

qzprotocol::ServerEndpoint ServerEndpointOf(const HostOptions& options) {
    qzprotocol::ServerEndpoint endpoint;
    endpoint.url = options.server;
    endpoint.caFile = options.serverCaFile;
    endpoint.pinnedFingerprint = options.serverFingerprint;
    return endpoint;
}

std::optional<QString> ReadPasswordFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Reads at most 4096 bytes as UTF-8. An empty file yields an empty password, not a failure.
    QString line = QString::fromUtf8(file.readLine(4096));
    // Strips both kinds of line end, so "secret\r\n" gives "secret"; trailing spaces stay part of
    // the password.
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

} // namespace qzhost
