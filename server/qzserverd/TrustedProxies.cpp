#include "TrustedProxies.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace qzserverd {
namespace {

std::optional<TrustedProxies> refuse(QString* error, const QString& entry, const QString& reason) {
    if (error)
        *error =
            QStringLiteral("设置 [Server] TrustedProxies 中的 \"%1\" 无效：%2").arg(entry, reason);
    return std::nullopt;
}

/// `bytes` with every bit past `prefix` cleared.
std::array<std::uint8_t, 16> masked(std::array<std::uint8_t, 16> bytes, int prefix) {
    for (int bit = prefix; bit < 128; ++bit)
        bytes[size_t(bit / 8)] &= std::uint8_t(~(0x80 >> (bit % 8)));
    return bytes;
}

} // namespace

std::optional<TrustedProxies> TrustedProxies::parse(const QStringList& entries, QString* error) {
    TrustedProxies proxies;
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        const qsizetype slash = entry.indexOf(u'/');
        const auto base = readAddress(slash < 0 ? entry : entry.left(slash));
        if (!base)
            return refuse(error, entry, QStringLiteral("不是 IPv4 或 IPv6 地址"));
        const int width = base->v4 ? 32 : 128;
        int prefix = width;
        if (slash >= 0) {
            bool ok = false;
            prefix = entry.mid(slash + 1).toInt(&ok);
            if (!ok || prefix < 0 || prefix > width)
                return refuse(error, entry,
                              QStringLiteral("前缀长度应为 0 到 %1 之间的整数").arg(width));
        }
        Network network{*base, prefix};
        network.base.bytes = masked(base->bytes, prefix);
        // A set host bit is more likely a slip than a wish to trust the whole network.
        if (network.base.bytes != base->bytes)
            return refuse(error, entry,
                          QStringLiteral("主机位不为零，网络应写作 %1/%2")
                              .arg(addressText(network.base))
                              .arg(prefix));
        proxies.m_networks.push_back(network);
    }
    return proxies;
}

bool TrustedProxies::contains(const QString& address) const {
    const auto read = readAddress(address);
    return read && contains(*read);
}

bool TrustedProxies::contains(const Address& address) const {
    for (const Network& network : m_networks)
        if (network.base.v4 == address.v4 &&
            masked(address.bytes, network.prefix) == network.base.bytes)
            return true;
    return false;
}

QString TrustedProxies::clientAddress(const QString& peer, const QStringList& forwardedFor) const {
    if (!contains(peer))
        return peer;
    QStringList hops;
    for (const QString& header : forwardedFor)
        hops += header.split(u',');
    QString leftmost = peer;
    for (qsizetype hop = hops.size() - 1; hop >= 0; --hop) {
        const auto address = readAddress(hops[hop].trimmed());
        if (!address)
            return peer;
        if (!contains(*address))
            return addressText(*address);
        leftmost = addressText(*address);
    }
    return leftmost;
}

std::optional<TrustedProxies::Address> TrustedProxies::readAddress(const QString& text) {
    QString bare = text;
    const bool bracketed = bare.startsWith(u'[') && bare.endsWith(u']');
    if (bracketed)
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray latin = bare.toLatin1();
    Address address;
    if (!bracketed && inet_pton(AF_INET, latin.constData(), address.bytes.data()) == 1) {
        address.v4 = true;
        return address;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, latin.constData(), &v6) != 1)
        return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        address.v4 = true;
        std::memcpy(address.bytes.data(), v6.s6_addr + 12, 4);
    } else {
        std::memcpy(address.bytes.data(), v6.s6_addr, 16);
    }
    return address;
}

QString TrustedProxies::addressText(const Address& address) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(address.v4 ? AF_INET : AF_INET6, address.bytes.data(), text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace qzserverd
