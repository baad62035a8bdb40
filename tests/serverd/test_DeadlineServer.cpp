// The listener's time limits, against the real server: clients that send a request (or the TLS
// handshake) slowly are cut off at the request's deadline however steadily they trickle, and
// connections that send nothing close after the keep-alive time, so that neither holds up a
// client queued behind them; a kept-alive connection still serves its next request within
// that time. The limits are short here (a second or two) to keep the suite fast.

#include "ParamName.h"
#include "ServerdFixture.h"
#include "protocol/Protocol.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace serverdtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using servertest::listParams;

/// Longer than any cut-off or close the tests wait for; reached only when one never comes.
constexpr auto kPatience = 15s;
/// How often a trickler sends its next byte: far more often than the server's per-read limit.
constexpr auto kTrickleStep = 100ms;

/// Signs in and lists, as a host does first; fails the test when either fails.
void signInAndList(RunningServer& server) {
    auto client = server.signedIn(QStringLiteral("maker"));
    ASSERT_TRUE(client);
    QString data;
    QString error;
    EXPECT_EQ(client->call("QZTOVRIN_PLUS_LIST", listParams("1", true), data, error), 0)
        << error.toStdString();
}

int connectTo(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

/// Whether the server has closed `socket`: reads what is there (into `received`) without
/// waiting, and answers true at its end or a reset.
bool closedByServer(int socket, std::string* received) {
    char bytes[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got == 0)
            return true;
        if (got < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        if (received)
            received->append(bytes, size_t(got));
    }
}

struct TlsClientContext {
    TlsClientContext() : context(SSL_CTX_new(TLS_client_method())) {
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    }
    ~TlsClientContext() { SSL_CTX_free(context); }
    /// The first bytes a TLS client sends: its ClientHello.
    std::string clientHello() const {
        SSL* tls = SSL_new(context);
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        SSL_set_bio(tls, in, out);
        SSL_connect(tls);
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        std::string hello(data, size_t(size));
        SSL_free(tls);
        return hello;
    }
    SSL_CTX* context;
};

enum class Trickle { RequestLine, Body, TlsHandshake, EncryptedLine, EncryptedBody };

const std::string kLongLine = "GET /v1/profile/" + std::string(2000, 'a') + " HTTP/1.1\r\n";
const std::string kHeadOfALongBody = "POST /v1/call HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     "Content-Type: application/json\r\n"
                                     "Content-Length: 2000\r\n\r\n";

/// A client that sends its request (or its ClientHello) a byte at a time, on a non-blocking
/// socket so that many trickle side by side from one thread.
class Trickler {
public:
    Trickler(int port, Trickle kind, const TlsClientContext& tls) : m_socket(connectTo(port)) {
        fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
        switch (kind) {
        case Trickle::RequestLine:
            m_slowly = kLongLine;
            break;
        case Trickle::Body:
            sendRaw(kHeadOfALongBody);
            m_slowly = std::string(2000, '{');
            break;
        case Trickle::TlsHandshake:
            m_slowly = tls.clientHello();
            break;
        case Trickle::EncryptedLine:
        case Trickle::EncryptedBody:
            m_tls = SSL_new(tls.context);
            SSL_set_fd(m_tls, m_socket);
            if (kind == Trickle::EncryptedBody)
                m_first = kHeadOfALongBody;
            m_slowly = kind == Trickle::EncryptedBody ? std::string(2000, '{') : kLongLine;
            break;
        }
    }
    ~Trickler() {
        if (m_tls)
            SSL_free(m_tls);
        ::close(m_socket);
    }
    Trickler(const Trickler&) = delete;
    Trickler& operator=(const Trickler&) = delete;

    /// Takes the handshake a step further or sends the next byte, unless the server has cut
    /// the connection.
    void stepOn() {
        if (m_cut)
            return;
        if (m_tls && !m_handshaken)
            return shakeHands();
        if (closedByServer(m_socket, &m_received))
            m_cut = true;
        else if (m_sent < m_slowly.size())
            m_cut = !send(m_slowly.substr(m_sent++, 1));
    }
    bool cut() const { return m_cut; }
    bool handshaken() const { return m_handshaken; }
    /// What came back before the cut (over TLS still encrypted).
    const std::string& received() const { return m_received; }

private:
    void shakeHands() {
        const int done = SSL_connect(m_tls);
        if (done == 1) {
            m_handshaken = true;
            m_cut = !send(m_first);
            return;
        }
        const int error = SSL_get_error(m_tls, done);
        m_cut = error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE;
    }
    bool send(const std::string& bytes) {
        if (bytes.empty())
            return true;
        if (!m_tls)
            return sendRaw(bytes);
        size_t written = 0;
        return SSL_write_ex(m_tls, bytes.data(), bytes.size(), &written) == 1;
    }
    bool sendRaw(const std::string& bytes) {
        return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    int m_socket;
    SSL* m_tls = nullptr;
    bool m_handshaken = false;
    std::string m_first;
    std::string m_slowly;
    size_t m_sent = 0;
    bool m_cut = false;
    std::string m_received;
};

struct TrickleCase {
    std::string name;
    Trickle kind;
    bool tls;
};

class Tricklers : public testing::TestWithParam<TrickleCase> {
protected:
    void SetUp() override {
        std::string skip;
        server = RunningServer::start(Backend::Sqlite, &skip, [this](qzserverd::ServerSettings& s) {
            s.plain = !GetParam().tls;
            s.readTimeoutSeconds = 1;
            s.keepAliveSeconds = 1;
        });
        ASSERT_TRUE(server) << skip;
    }
    std::unique_ptr<RunningServer> server;
    TlsClientContext tls;
};

TEST_P(Tricklers, AreCutOffAtTheDeadlineWhileAClientQueuedBehindThemIsServed) {
    std::vector<std::unique_ptr<Trickler>> tricklers;
    for (int i = 0; i < 2 * server->settings().workers; ++i) {
        tricklers.push_back(std::make_unique<Trickler>(server->port(), GetParam().kind, tls));
        tricklers.back()->stepOn();
    }
    std::thread trickling([&] {
        const auto giveUp = Clock::now() + kPatience;
        while (Clock::now() < giveUp && !std::all_of(tricklers.begin(), tricklers.end(),
                                                     [](const auto& t) { return t->cut(); })) {
            for (const auto& trickler : tricklers)
                trickler->stepOn();
            std::this_thread::sleep_for(kTrickleStep);
        }
    });
    // Every worker is taken and as many tricklers again wait in the queue, in front of it.
    signInAndList(*server);
    trickling.join();
    for (const auto& trickler : tricklers) {
        EXPECT_TRUE(trickler->cut());
        if (GetParam().kind == Trickle::EncryptedLine ||
            GetParam().kind == Trickle::EncryptedBody) {
            EXPECT_TRUE(trickler->handshaken()) << "cut off before its request even began";
        }
        if (!GetParam().tls) {
            EXPECT_EQ(trickler->received(), "") << "a request cut off is not answered";
        }
    }
}

const TrickleCase kTricklers[] = {
    {"RequestLine", Trickle::RequestLine, false},
    {"Body", Trickle::Body, false},
    {"TlsHandshake", Trickle::TlsHandshake, true},
    {"EncryptedLine", Trickle::EncryptedLine, true},
    {"EncryptedBody", Trickle::EncryptedBody, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Tricklers, testing::ValuesIn(kTricklers), qztest::ParamName());

/// The status of the answer that comes on `socket` (blocking), or -1 when none comes whole.
int readAnswer(int socket) {
    std::string text;
    char bytes[4096];
    size_t headEnd = std::string::npos;
    size_t length = 0;
    for (;;) {
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, int(std::chrono::milliseconds(kPatience).count())) != 1)
            return -1;
        const ssize_t got = ::recv(socket, bytes, sizeof bytes, 0);
        if (got <= 0)
            return -1;
        text.append(bytes, size_t(got));
        if (headEnd == std::string::npos &&
            (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
            const size_t field = text.find("Content-Length: ");
            length = field < headEnd ? std::stoul(text.substr(field + 16)) : 0;
        }
        if (headEnd != std::string::npos && text.size() >= headEnd + 4 + length)
            return std::stoi(text.substr(9, 3));
    }
}

/// Whether the server closes `socket` within kPatience.
bool closesWithinPatience(int socket) {
    const auto giveUp = Clock::now() + kPatience;
    while (Clock::now() < giveUp) {
        pollfd watched{socket, POLLIN, 0};
        ::poll(&watched, 1, 100);
        if (closedByServer(socket, nullptr))
            return true;
    }
    return false;
}

class KeptAlive : public testing::Test {
protected:
    void start(bool plain, int keepAliveSeconds) {
        std::string skip;
        server = RunningServer::start(Backend::Sqlite, &skip, [&](qzserverd::ServerSettings& s) {
            s.plain = plain;
            s.readTimeoutSeconds = 1;
            s.keepAliveSeconds = keepAliveSeconds;
        });
        ASSERT_TRUE(server) << skip;
    }
    std::unique_ptr<RunningServer> server;
};

TEST_F(KeptAlive, AConnectionIdleShorterThanTheLimitGetsItsNextAnswer) {
    start(true, 2);
    const int socket = connectTo(server->port());
    const std::string request = "GET /v1/nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(socket, request.data(), request.size(), 0), ssize_t(request.size()));
    EXPECT_EQ(readAnswer(socket), 404);
    // Idle longer than a request may take, shorter than the keep-alive time; then the next
    // request comes in pieces, whole well within its deadline.
    std::this_thread::sleep_for(1200ms);
    for (const std::string& piece :
         {request.substr(0, 10), request.substr(10, 20), request.substr(30)}) {
        ASSERT_EQ(::send(socket, piece.data(), piece.size(), 0), ssize_t(piece.size()));
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_EQ(readAnswer(socket), 404);
    EXPECT_TRUE(closesWithinPatience(socket)) << "idle past the keep-alive time";
    ::close(socket);
}

TEST_F(KeptAlive, IdleConnectionsCloseAndHoldNobodyUp) {
    start(false, 1);
    std::vector<int> idle;
    for (int i = 0; i < 2 * server->settings().workers; ++i)
        idle.push_back(connectTo(server->port()));
    signInAndList(*server);
    for (const int socket : idle) {
        EXPECT_TRUE(closesWithinPatience(socket));
        ::close(socket);
    }
}

} // namespace
} // namespace serverdtest
