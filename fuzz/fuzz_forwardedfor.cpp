// Whom a request comes from behind proxies: the trusted-proxy list of the server's settings and
// the X-Forwarded-For headers any client may send. The probe line is the peer and the list
// (peer|entries, comma-separated); each line of the body is one header.
//
// Promises checked: a refused list says why; from a peer that is not trusted the client is the
// peer whatever the headers say; otherwise the client is the peer or a single address, one that
// a header of its own resolves to again (never a list or a text that is no address).

#include "FuzzSupport.h"
#include "TrustedProxies.h"

namespace {

using qzserverd::TrustedProxies;

void checkClient(const TrustedProxies& proxies, const QString& peer, const QStringList& headers) {
    const QString client = proxies.clientAddress(peer, headers);
    if (!proxies.contains(peer)) {
        qzfuzz::check(client == peer, "an untrusted peer is its own client",
                      qzfuzz::versus(client, peer));
        return;
    }
    if (client == peer)
        return;
    qzfuzz::check(proxies.clientAddress(peer, {client}) == client,
                  "the client named is a single address", client);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qzfuzz::ProbedInput input = qzfuzz::splitProbe(data, size, 2);
    QString error;
    const auto proxies = TrustedProxies::parse(input.probe[1].split(u','), &error);
    if (!proxies) {
        qzfuzz::check(!error.isEmpty(), "a refused list says why");
        return 0;
    }
    checkClient(*proxies, input.probe[0], QString::fromUtf8(input.body).split(u'\n'));
    return 0;
}
