// The client's rules for whom it talks to: the server's certificate must be trusted (a CA file)
// or pinned, must name the host, and plain HTTP goes to loopback only; the server's own rule
// that plain HTTP listens on loopback only.

#include "Certificate.h"
#include "ServerdFixture.h"

#include <QFile>

namespace serverdtest {
namespace {

/// Whether a sign-in reached the server: it counts failures and sessions in the store.
int signInsSeen(servertest::TestStore& store) {
    // Adds both tables, because an accepted sign-in leaves a session and a rejected one a failure;
    // 0 therefore means that neither happened.
    const auto count = store.database().connection().prepare(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM qz_session) + (SELECT COUNT(*) FROM qz_login_failure)"));
    // A query without a row gives -1, which cannot be mistaken for the 0 the tests look for.
    return count->step() ? int(count->integer(0)) : -1;
}

// Folds the three endings into one string. Errors from create get a prefix, so a test that checks
// how a refusal starts also checks that it came from signIn. Each call makes a new client, so
// nothing accepted earlier carries over.
QString signInThrough(const qzprotocol::ServerEndpoint& endpoint) {
    QString error;
    auto client = qzprotocol::ServerClient::create(endpoint, &error);
    if (!client)
        return QStringLiteral("create: ") + error;
    if (client->signIn(QStringLiteral("maker"), QStringLiteral("maker-pw"), &error))
        return QStringLiteral("signed in");
    return error;
}

class Certificates : public ServerdTest {};

TEST_P(Certificates, AnUntrustedCertificateIsRefusedBeforeThePasswordIsSent) {
    qzprotocol::ServerEndpoint endpoint = server->endpoint();
    // The fixture's endpoint comes with the server's pin. Without it, and with no CA file, nothing
    // vouches for the self-signed certificate.
    endpoint.pinnedFingerprint.clear();
    const QString refusal = signInThrough(endpoint);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("服务器证书不受信任"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(server->fingerprint())) << "the refusal names what to pin";
    // The password is the right one, so had it reached the server there would be a session to
    // count.
    EXPECT_EQ(signInsSeen(server->store()), 0);
}

TEST_P(Certificates, APinnedCertificateIsAcceptedInEitherSpelling) {
    qzprotocol::ServerEndpoint endpoint = server->endpoint();
    EXPECT_EQ(signInThrough(endpoint), QStringLiteral("signed in"));
    // The same fingerprint without colons and in lower case: 95 characters become 64.
    endpoint.pinnedFingerprint = server->fingerprint().remove(u':').toLower();
    EXPECT_EQ(signInThrough(endpoint), QStringLiteral("signed in"));
}

// The CA file alone would be enough to accept this certificate, as a later test shows. A pin that
// does not match must still win.
TEST_P(Certificates, AnotherPinRefusesEvenATrustedCertificate) {
    qzprotocol::ServerEndpoint endpoint = server->endpoint();
    endpoint.caFile = server->settings().certificateFile;
    // 64 hex digits are a well-formed fingerprint, so create accepts it and the refusal comes from
    // comparing it with the certificate.
    endpoint.pinnedFingerprint = QString(64, u'A');
    const QString refusal = signInThrough(endpoint);
    EXPECT_TRUE(refusal.contains(QStringLiteral("不符"))) << refusal.toStdString();
    EXPECT_EQ(signInsSeen(server->store()), 0);
}

TEST_P(Certificates, ACaFileThatSignedItIsTrustedForTheNamesItCarries) {
    qzprotocol::ServerEndpoint endpoint = server->endpoint();
    endpoint.pinnedFingerprint.clear();
    // A self-signed certificate is its own issuer, so its file can serve as the CA file.
    endpoint.caFile = server->settings().certificateFile;
    EXPECT_EQ(signInThrough(endpoint), QStringLiteral("signed in"));
    // Same server and port under another name; this works only because the certificate carries
    // localhost too.
    endpoint.url = QStringLiteral("https://localhost:%1").arg(server->port());
    EXPECT_EQ(signInThrough(endpoint), QStringLiteral("signed in"));
}

class WrongName : public ServerdTest {
protected:
    // startWith takes the place of the base SetUp, since the settings must be changed before the
    // server starts.
    void SetUp() override {
        startWith([](qzserverd::ServerSettings& settings) {
            settings.certificateNames = {QStringLiteral("elsewhere.example")};
        });
    }
};

// The CA file makes the certificate trusted, which leaves the host name as the only ground for
// refusal. The message opens the same way as for an untrusted certificate.
TEST_P(WrongName, ATrustedCertificateForAnotherHostIsRefused) {
    qzprotocol::ServerEndpoint endpoint = server->endpoint();
    endpoint.pinnedFingerprint.clear();
    endpoint.caFile = server->settings().certificateFile;
    const QString refusal = signInThrough(endpoint);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("服务器证书不受信任"))) << refusal.toStdString();
    EXPECT_EQ(signInsSeen(server->store()), 0);
}

class PlainLoopback : public ServerdTest {
protected:
    void SetUp() override {
        startWith([](qzserverd::ServerSettings& settings) { settings.plain = true; });
    }
};

TEST_P(PlainLoopback, ServesPlainHttpOnLoopback) {
    qzprotocol::ServerEndpoint endpoint = server->endpoint();
    // Checked first, so that the sign-in below cannot succeed over HTTPS and prove nothing.
    ASSERT_TRUE(endpoint.url.startsWith(QStringLiteral("http://")));
    EXPECT_EQ(signInThrough(endpoint), QStringLiteral("signed in"));
}

TEST(PlainListener, IsRefusedOffLoopback) {
    std::string skip;
    auto store = servertest::TestStore::create(Backend::Sqlite, &skip);
    ASSERT_TRUE(store);
    // The first two are the wildcards for all interfaces in IPv4 and IPv6, the third is a
    // documentation address. The message is checked as well, because a plain failure to bind would
    // also make create fail.
    for (const char* address : {"0.0.0.0", "::", "192.0.2.1"}) {
        qzserverd::ServerSettings settings;
        settings.databaseUrl = store->url();
        settings.address = QString::fromLatin1(address);
        // With port 0 a port already in use cannot be the cause of the failure.
        settings.port = 0;
        settings.plain = true;
        QString error;
        EXPECT_FALSE(qzserverd::AppServer::create(settings, &error)) << address;
        EXPECT_TRUE(error.startsWith(QStringLiteral("不加密的 HTTP 只能在本机回环地址上监听")))
            << error.toStdString();
    }
}

// Only create is called, so the address is judged from its text before any sign-in is tried.
TEST(PlainClient, IsRefusedForAnyHostButLoopback) {
    for (const char* url :
         {"http://192.0.2.1:8080", "http://example.com", "http://[2001:db8::1]:80"}) {
        QString error;
        EXPECT_FALSE(
            qzprotocol::ServerClient::create({QString::fromLatin1(url), {}, {}, 5}, &error))
            << url;
        EXPECT_TRUE(error.startsWith(QStringLiteral("不加密的 http:// 只能连接本机")))
            << error.toStdString();
    }
    // A wrong scheme, a missing host, a path with a query and text that is no URL. The ftp case
    // names loopback, so being local does not excuse the scheme.
    for (const char* url : {"ftp://127.0.0.1", "https://", "https://host:1/path?x=1", "nonsense"}) {
        QString error;
        EXPECT_FALSE(
            qzprotocol::ServerClient::create({QString::fromLatin1(url), {}, {}, 5}, &error))
            << url;
        EXPECT_TRUE(error.startsWith(QStringLiteral("服务器地址"))) << url << error.toStdString();
    }
}

TEST(Endpoint, AFingerprintThatIsNoneIsRefused) {
    QString error;
    // "AB:CD" is 2 bytes where a fingerprint has 32. It is refused at create, so nothing needs to
    // listen on port 1.
    EXPECT_FALSE(qzprotocol::ServerClient::create(
        {QStringLiteral("https://127.0.0.1:1"), {}, QStringLiteral("AB:CD"), 5}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("证书指纹"))) << error.toStdString();
}

TEST(Certificate, TheKeyIsTheOwnersAloneAndNeverOverwritten) {
    QTemporaryDir folder;
    const QString certificate = folder.filePath(QStringLiteral("c.pem"));
    const QString key = folder.filePath(QStringLiteral("k.pem"));
    QString error;
    ASSERT_TRUE(qzserverd::MakeSelfSignedCertificate(certificate, key,
                                                     {QStringLiteral("localhost")}, 1, &error))
        << error.toStdString();
    // Masks out the owner's bits and expects none of the group and other read and write bits to be
    // left.
    EXPECT_EQ(QFile::permissions(key) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    // The same paths again: the call must fail and say that the file already exists, not replace
    // the pair.
    EXPECT_FALSE(qzserverd::MakeSelfSignedCertificate(certificate, key,
                                                      {QStringLiteral("localhost")}, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已存在"))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothBackends, Certificates, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());
// Despite the BothBackends prefix only SQLite is run, here and for PlainLoopback. Test filters
// still have to use the prefix as written.
INSTANTIATE_TEST_SUITE_P(BothBackends, WrongName, testing::Values(Backend::Sqlite),
                         servertest::BackendName());
INSTANTIATE_TEST_SUITE_P(BothBackends, PlainLoopback, testing::Values(Backend::Sqlite),
                         servertest::BackendName());

} // namespace
} // namespace serverdtest
