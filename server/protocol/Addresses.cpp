/*
 * Decides by parsing, without any name lookup, whether a host text is an address or loopback;
 * surrounding spaces and IPv6 brackets are stripped first, as inet_pton takes neither.
 */
#include "Addresses.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace qzprotocol {
namespace {

QByteArray withoutBrackets(const QString& host) {
    QString bare = host.trimmed();
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    return bare.toLatin1();
}

} // namespace

bool IsIpAddress(const QString& host) {
    const QByteArray bare = withoutBrackets(host);
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, bare.constData(), &v4) == 1 ||
           inet_pton(AF_INET6, bare.constData(), &v6) == 1;
}

bool IsLoopback(const QString& host) {
    if (host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray bare = withoutBrackets(host);
    in_addr v4{};
    if (inet_pton(AF_INET, bare.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, bare.constData(), &v6) == 1 &&
           std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
}

} // namespace qzprotocol
