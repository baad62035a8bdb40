#include "ServerSettings.h"

#include "sys/TIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace qzserverd {
namespace {

std::optional<ServerSettings> fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

struct Range {
    const char* section;
    const char* key;
    int low;
    int high;
};

/// A whole-number setting within its range; nothing, with the reason, outside it.
std::optional<int> readNumber(const vcl::TIniFile& ini, const Range& range, int fallback,
                              QString* error) {
    const QString section = QLatin1String(range.section);
    const QString key = QLatin1String(range.key);
    const QString text = ini.ReadString(section, key, QString::number(fallback));
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < range.low || value > range.high) {
        if (error)
            *error = QStringLiteral("设置 [%1] %2=%3 无效：应为 %4 到 %5 之间的整数")
                         .arg(section, key, text)
                         .arg(range.low)
                         .arg(range.high);
        return std::nullopt;
    }
    return value;
}

/// An on/off setting: 1/0, on/off, true/false or yes/no in any case; nothing, with the reason,
/// for any other text, so that a misspelt switch is not silently read as off.
std::optional<bool> readSwitch(const vcl::TIniFile& ini, const char* sectionName,
                               const char* keyName, bool fallback, QString* error) {
    const QString section = QLatin1String(sectionName);
    const QString key = QLatin1String(keyName);
    const QString text = ini.ReadString(section, key, {}).trimmed();
    if (text.isEmpty())
        return fallback;
    for (const char* on : {"1", "on", "true", "yes"})
        if (text.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* off : {"0", "off", "false", "no"})
        if (text.compare(QLatin1String(off), Qt::CaseInsensitive) == 0)
            return false;
    if (error)
        *error = QStringLiteral("设置 [%1] %2=%3 无效：应为 1 或 0（on/off、true/false、yes/no）")
                     .arg(section, key, text);
    return std::nullopt;
}

} // namespace

QString PrivateFileProblem(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("%1 不存在或无法读取").arg(path);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 不属于运行本程序的用户，不能使用").arg(path);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("%1 可被其他用户读写（权限 %2），请执行 chmod 600 %1")
            .arg(path)
            .arg(status.st_mode & 0777, 4, 8, QChar(u'0'));
    return {};
}

std::optional<ServerSettings> ReadServerSettings(const QString& path, QString* error) {
    const QString problem = PrivateFileProblem(path);
    if (!problem.isEmpty())
        return fail(error, QStringLiteral("设置文件 ") + problem);
    const vcl::TIniFile ini(path);
    const QDir folder = QFileInfo(path).absoluteDir();
    ServerSettings settings;
    settings.databaseUrl = ini.ReadString(QStringLiteral("Database"), QStringLiteral("Url"), {});
    if (settings.databaseUrl.isEmpty())
        return fail(error, QStringLiteral("设置文件 %1 缺少 [Database] Url").arg(path));
    if (!settings.databaseUrl.contains(QLatin1String("://")))
        settings.databaseUrl = folder.absoluteFilePath(settings.databaseUrl);
    settings.address =
        ini.ReadString(QStringLiteral("Listen"), QStringLiteral("Address"), settings.address);
    const auto plain = readSwitch(ini, "Listen", "Plain", false, error);
    if (!plain)
        return std::nullopt;
    settings.plain = *plain;
    settings.certificateFile = folder.absoluteFilePath(ini.ReadString(
        QStringLiteral("Tls"), QStringLiteral("Certificate"), QStringLiteral("server.crt")));
    settings.keyFile = folder.absoluteFilePath(
        ini.ReadString(QStringLiteral("Tls"), QStringLiteral("Key"), QStringLiteral("server.key")));
    const QString names = ini.ReadString(QStringLiteral("Tls"), QStringLiteral("Names"), {});
    if (!names.isEmpty())
        settings.certificateNames = names.split(u',', Qt::SkipEmptyParts);
    for (QString& name : settings.certificateNames)
        name = name.trimmed();

    const auto port = readNumber(ini, {"Listen", "Port", 0, 65535}, settings.port, error);
    const auto workers = readNumber(ini, {"Server", "Workers", 1, 1024}, settings.workers, error);
    const auto maxBytes = readNumber(ini, {"Server", "MaxRequestBytes", 1024, 256 * 1024 * 1024},
                                     int(settings.maxRequestBytes), error);
    const auto readTimeout = readNumber(ini, {"Server", "ReadTimeoutSeconds", 1, 3600},
                                        settings.readTimeoutSeconds, error);
    const auto writeTimeout = readNumber(ini, {"Server", "WriteTimeoutSeconds", 1, 3600},
                                         settings.writeTimeoutSeconds, error);
    const auto keepAlive =
        readNumber(ini, {"Server", "KeepAliveSeconds", 1, 3600}, settings.keepAliveSeconds, error);
    const auto statementTimeout = readNumber(ini, {"Server", "StatementTimeoutSeconds", 1, 3600},
                                             settings.statementTimeoutSeconds, error);
    const auto idle = readNumber(ini, {"Sessions", "IdleMinutes", 1, 24 * 60},
                                 int(settings.sessions.idleSeconds / 60), error);
    const auto absolute = readNumber(ini, {"Sessions", "AbsoluteHours", 1, 24 * 31},
                                     int(settings.sessions.absoluteSeconds / 3600), error);
    if (!port || !workers || !maxBytes || !readTimeout || !writeTimeout || !keepAlive ||
        !statementTimeout || !idle || !absolute)
        return std::nullopt;
    const auto proxies = TrustedProxies::parse(
        ini.ReadString(QStringLiteral("Server"), QStringLiteral("TrustedProxies"), {})
            .split(u',', Qt::SkipEmptyParts),
        error);
    if (!proxies)
        return std::nullopt;
    settings.trustedProxies = *proxies;
    settings.port = *port;
    settings.workers = *workers;
    settings.maxRequestBytes = *maxBytes;
    settings.readTimeoutSeconds = *readTimeout;
    settings.writeTimeoutSeconds = *writeTimeout;
    settings.keepAliveSeconds = *keepAlive;
    settings.statementTimeoutSeconds = *statementTimeout;
    settings.sessions.idleSeconds = qint64(*idle) * 60;
    settings.sessions.absoluteSeconds = qint64(*absolute) * 3600;
    return settings;
}

} // namespace qzserverd
