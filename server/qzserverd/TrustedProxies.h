#pragma once
// TrustedProxies: the proxies in front of the server whose X-Forwarded-For header is believed,
// and the client address that follows from it. Anyone may send the header, so it counts only
// when the peer itself is a trusted proxy. Each proxy appends the address it was reached from,
// so the client is the rightmost entry that is not itself a trusted proxy: entries further
// left were written by the client, or by proxies nobody vouches for, and may be made up.
// An entry that would have to be read and is not an address leaves the peer as the client.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qzserverd {

class TrustedProxies {
public:
    /// Reads `entries`, each an IPv4 or IPv6 address or a network "address/prefix" (host bits
    /// zero). Nothing, with the entry and the reason in `error`, when one cannot be read.
    static std::optional<TrustedProxies> parse(const QStringList& entries, QString* error);

    bool isEmpty() const { return m_networks.empty(); }
    /// Whether `address` lies in one of the networks (an IPv4-mapped IPv6 address counts as
    /// its IPv4 address); false for a text that is not an address.
    bool contains(const QString& address) const;
    /// The client of a request from `peer` that carries the X-Forwarded-For header values
    /// `forwardedFor` (in the order received, each a comma-separated list): the peer unless it
    /// is trusted; else the rightmost entry that is not trusted, the leftmost when all are,
    /// and the peer again when the header is missing or an entry on the way is malformed.
    QString clientAddress(const QString& peer, const QStringList& forwardedFor) const;

private:
    struct Address {
        bool v4 = false;
        std::array<std::uint8_t, 16> bytes{};
    };
    struct Network {
        Address base;
        int prefix = 0;
    };
    static std::optional<Address> readAddress(const QString& text);
    static QString addressText(const Address& address);
    bool contains(const Address& address) const;

    std::vector<Network> m_networks;
};

} // namespace qzserverd
