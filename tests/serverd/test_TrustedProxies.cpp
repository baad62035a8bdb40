// Whom a request comes from behind proxies: X-Forwarded-For counts only from a trusted peer,
// and then only up to its rightmost entry that is not a trusted proxy; anything malformed on
// the way leaves the peer. On the real server, the wait after failed sign-ins is counted for
// the address found so.

#include "LoginThrottle.h"
#include "ParamName.h"
#include "ServerdFixture.h"
#include "TrustedProxies.h"
#include "protocol/Protocol.h"

#include <httplib.h>

namespace serverdtest {
namespace {

using qzserverd::TrustedProxies;

// Address handling is checked first without a server: a table of peers and header values goes
// through clientAddress against this list, then parse and contains are tried on good and bad
// entries. The ForwardedSignIns tests then send real sign-ins over HTTPS and read the counted
// addresses straight from the server's database. There trustLoopback has to run before the
// sign-ins, because the test client itself plays the proxy; the test that leaves it out covers a
// server trusting nobody.
const QStringList kTrusted{QStringLiteral("10.0.0.0/8"), QStringLiteral("192.0.2.1"),
                           QStringLiteral("fd00::/8"), QStringLiteral("::1")};

// `peer` is the address of the connection itself. Each element of `forwardedFor` is one header's
// value and may hold several comma-separated entries.
struct ClientCase {
    std::string name;
    QString peer;
    QStringList forwardedFor;
    QString client;
};

class ClientAddress : public testing::TestWithParam<ClientCase> {};

TEST_P(ClientAddress, IsTheRightmostForwardedAddressThatIsNoTrustedProxy) {
    // The list is parsed without an error pointer, so a failure here shows only as an empty
    // result, which the next line catches before the dereference.
    const auto proxies = TrustedProxies::parse(kTrusted, nullptr);
    ASSERT_TRUE(proxies);
    EXPECT_EQ(proxies->clientAddress(GetParam().peer, GetParam().forwardedFor), GetParam().client);
}

const ClientCase kClients[] = {
    {"UntrustedPeerHeaderIgnored", "203.0.113.9", {"198.51.100.7"}, "203.0.113.9"},
    {"UntrustedPeerInsideNoNetwork", "11.0.0.1", {"198.51.100.7"}, "11.0.0.1"},
    {"TrustedPeerWithoutHeader", "10.1.2.3", {}, "10.1.2.3"},
    {"TrustedPeerEmptyHeader", "10.1.2.3", {""}, "10.1.2.3"},
    {"OneHop", "10.1.2.3", {"198.51.100.7"}, "198.51.100.7"},
    {"ChainOfTrustedProxies", "10.1.2.3", {"198.51.100.7, 10.9.9.9, 192.0.2.1"}, "198.51.100.7"},
    {"MadeUpEntriesLeftOfTheClient",
     "10.1.2.3",
     {"1.1.1.1, 2.2.2.2, 198.51.100.7"},
     "198.51.100.7"},
    {"GarbageLeftOfTheClientUnread", "10.1.2.3", {"<script>, 198.51.100.7"}, "198.51.100.7"},
    {"SeveralHeadersInOrder", "10.1.2.3", {"198.51.100.7", "10.0.0.5"}, "198.51.100.7"},
    {"AllTrustedGivesTheLeftmost", "10.1.2.3", {"10.0.0.7, 192.0.2.1"}, "10.0.0.7"},
    {"BlanksAroundEntries", "10.1.2.3", {"  198.51.100.7 ,  10.0.0.5  "}, "198.51.100.7"},
    {"MalformedRightmost", "10.1.2.3", {"198.51.100.7, not-an-address"}, "10.1.2.3"},
    {"EntryWithPort", "10.1.2.3", {"198.51.100.7:4711"}, "10.1.2.3"},
    {"EmptyEntryOnTheWay", "10.1.2.3", {"198.51.100.7,,10.0.0.5"}, "10.1.2.3"},
    {"NetworkIsNoAddress", "10.1.2.3", {"198.51.100.0/24"}, "10.1.2.3"},
    {"Ipv6Client", "::1", {"2001:db8::1"}, "2001:db8::1"},
    {"Ipv6ClientWrittenLong", "::1", {"2001:0db8:0:0:0:0:0:0001"}, "2001:db8::1"},
    {"Ipv6BracketedClient", "fd00::5", {"[2001:db8::1]"}, "2001:db8::1"},
    {"Ipv6TrustedChain", "fd12::1", {"2001:db8::1, fdff::2"}, "2001:db8::1"},
    {"MappedIpv4PeerIsTrusted", "::ffff:10.1.2.3", {"198.51.100.7"}, "198.51.100.7"},
    {"MappedIpv4EntryIsTrusted", "10.1.2.3", {"198.51.100.7, ::ffff:192.0.2.1"}, "198.51.100.7"},
    {"Ipv6PeerOutsideTheNetwork", "fe80::1", {"198.51.100.7"}, "fe80::1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClientAddress, testing::ValuesIn(kClients), qztest::ParamName());

struct ListCase {
    std::string name;
    QString entry;
    QString reason;
};

class ProxyList : public testing::TestWithParam<ListCase> {};

// A valid entry precedes the bad one, so the message must name the right one. parse builds the
// whole text, setting name included.
TEST_P(ProxyList, RefusesAnEntryNamingItAndWhy) {
    QString error;
    EXPECT_FALSE(TrustedProxies::parse({QStringLiteral("10.0.0.1"), GetParam().entry}, &error));
    EXPECT_EQ(error, QStringLiteral("设置 [Server] TrustedProxies 中的 \"%1\" 无效：%2")
                         .arg(GetParam().entry, GetParam().reason));
}

const ListCase kLists[] = {
    {"HostName", "proxy.example", "不是 IPv4 或 IPv6 地址"},
    {"ShortIpv4", "10.0.0", "不是 IPv4 或 IPv6 地址"},
    {"Ipv4PrefixTooLong", "10.0.0.0/33", "前缀长度应为 0 到 32 之间的整数"},
    {"Ipv6PrefixTooLong", "fd00::/129", "前缀长度应为 0 到 128 之间的整数"},
    {"PrefixNotANumber", "10.0.0.0/x", "前缀长度应为 0 到 32 之间的整数"},
    {"HostBitsSetIpv4", "10.1.2.3/8", "主机位不为零，网络应写作 10.0.0.0/8"},
    {"HostBitsSetIpv6", "fd00::1/8", "主机位不为零，网络应写作 fd00::/8"},
};

INSTANTIATE_TEST_SUITE_P(Entries, ProxyList, testing::ValuesIn(kLists), qztest::ParamName());

// A plain test beside the parameterised one of the same name; that suite is registered as
// Entries/ProxyList, so the two do not mix.
TEST(ProxyList, ReadsNetworksOfEveryWidthAndSkipsBlanks) {
    const auto proxies =
        TrustedProxies::parse({QStringLiteral(" 172.16.0.0/12 "), QString(),
                               QStringLiteral("2001:db8::/32"), QStringLiteral("0.0.0.0/0")},
                              nullptr);
    ASSERT_TRUE(proxies);
    EXPECT_TRUE(proxies->contains(QStringLiteral("172.31.255.255")));
    EXPECT_TRUE(proxies->contains(QStringLiteral("8.8.8.8"))) << "0.0.0.0/0 holds every IPv4";
    EXPECT_TRUE(proxies->contains(QStringLiteral("2001:db8:ffff::1")));
    EXPECT_FALSE(proxies->contains(QStringLiteral("2001:db9::1")));
    EXPECT_FALSE(proxies->contains(QStringLiteral("nonsense")));
    // An empty list is a valid result holding nothing, not a refusal.
    EXPECT_TRUE(TrustedProxies::parse({}, nullptr)->isEmpty());
}

/// The real server, with the test's own loopback address as the proxy in front of it.
class ForwardedSignIns : public ServerdTest {
protected:
    void trustLoopback() {
        startWith([](qzserverd::ServerSettings& settings) {
            settings.trustedProxies =
                *TrustedProxies::parse({QStringLiteral("127.0.0.0/8")}, nullptr);
        });
    }
    // Returns the HTTP status, or -1 when no response came, so a failed connection cannot pass for
    // an expected status.
    int signIn(const QString& login, const QString& password, const std::string& forwardedFor) {
        httplib::SSLClient client("127.0.0.1", server->port());
        client.enable_server_certificate_verification(false);
        const httplib::Headers headers{{"X-Forwarded-For", forwardedFor}};
        const auto result = client.Post(qzprotocol::kSessionPath, headers,
                                        qzprotocol::writeSignIn({login, password}).toStdString(),
                                        qzprotocol::kJsonType);
        return result ? result->status : -1;
    }
    /// Fails one sign-in more than an address may for free, from `client`, each with a login
    /// of its own so that no login's count comes into play.
    void exhaustAddress(const std::string& forwardedFor) {
        // `<=` gives the one attempt beyond the free ones. Even that one is answered 401; the wait
        // shows only on the next request.
        for (int i = 0; i <= qzserverd::LoginThrottle::kFreeAddressFailures; ++i)
            EXPECT_EQ(signIn(QStringLiteral("guess%1").arg(i), QStringLiteral("x"), forwardedFor),
                      401);
    }
    QStringList countedAddresses() {
        const auto rows = server->store().database().connection().prepare(QStringLiteral(
            "SELECT vc_key FROM qz_login_failure WHERE vc_kind = 'address' ORDER BY vc_key"));
        QStringList keys;
        while (rows->step())
            keys.append(rows->text(0));
        return keys;
    }
};

TEST_P(ForwardedSignIns, CountForTheClientBehindATrustedProxy) {
    trustLoopback();
    exhaustAddress("198.51.100.1, 203.0.113.7");
    EXPECT_EQ(countedAddresses(), QStringList{QStringLiteral("203.0.113.7")});
    // The password is right, as the 200 for another client below shows, so 429 comes from the
    // address's wait alone.
    EXPECT_EQ(signIn(QStringLiteral("maker"), QStringLiteral("maker-pw"), "203.0.113.7"), 429);
    // A made-up entry in front of the same client does not get it out of its wait.
    EXPECT_EQ(
        signIn(QStringLiteral("maker"), QStringLiteral("maker-pw"), "203.0.113.99, 203.0.113.7"),
        429);
    // Another client behind the same proxy is not held up by it.
    EXPECT_EQ(signIn(QStringLiteral("maker"), QStringLiteral("maker-pw"), "203.0.113.8"), 200);
    // A malformed header counts the proxy itself.
    EXPECT_EQ(signIn(QStringLiteral("nobody"), QStringLiteral("x"), "203.0.113.7:80"), 401);
    EXPECT_EQ(countedAddresses(),
              (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("203.0.113.7")}));
}

// trustLoopback is left out on purpose: the header is then ignored and all failures gather on the
// loopback peer.
TEST_P(ForwardedSignIns, CountForThePeerWhenNoProxyIsTrusted) {
    exhaustAddress("203.0.113.7");
    EXPECT_EQ(countedAddresses(), QStringList{QStringLiteral("127.0.0.1")});
    // Whatever the header claims, the peer waits.
    EXPECT_EQ(signIn(QStringLiteral("maker"), QStringLiteral("maker-pw"), "203.0.113.8"), 429);
}

// Both tests run once for each entry of kBackends, so the counting is checked on every listed
// database.
INSTANTIATE_TEST_SUITE_P(BothBackends, ForwardedSignIns, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());

} // namespace
} // namespace serverdtest
