// The listener's time limits, against the real server: clients that send a request (or the TLS
// handshake) slowly are cut off at the request's deadline however steadily they trickle,
// clients that take their answer slowly (or not at all) are cut off at the answer's, and
// connections that send nothing close after the keep-alive time, so that none of them holds up
// a client queued behind them; a kept-alive connection still serves its next request within
// that time, and a client that reads slowly but within the limit gets every answer whole; a
// burst of connections waits to be accepted, none dropped. The limits are short here (a second
// or two) to keep the suite fast.

#include "AppServer.h"
#include "ParamName.h"
#include "ServerdFixture.h"
#include "backend/Connection.h"
#include "protocol/Protocol.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace serverdtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using servertest::listParams;

/// Longer than any cut-off or close the tests wait for; reached only when one never comes.
constexpr auto kPatience = 15s;
/// How often a trickler sends its next byte: far more often than the server's per-read limit.
constexpr auto kTrickleStep = 100ms;

/// Signs in and lists, as a host does first; fails the test when either fails. The list's
/// size in UTF-8 goes to `listedBytes`.
void signInAndList(RunningServer& server, size_t* listedBytes = nullptr) {
    auto client = server.signedIn(QStringLiteral("maker"));
    ASSERT_TRUE(client);
    QString data;
    QString error;
    EXPECT_EQ(client->call("QZTOVRIN_PLUS_LIST", listParams("1", true), data, error), 0)
        << error.toStdString();
    if (listedBytes)
        *listedBytes = size_t(data.toUtf8().size());
}

/// With a `receiveBuffer` (bytes) the client's window stays that small, so that what the
/// server writes beyond it waits in the server's own buffers.
int connectTo(int port, int receiveBuffer = 0) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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

// --- Clients that take their answer slowly ---

/// Records added to account set 1, copies of record 1, so that the list answer (5.2 MB, about
/// 210 bytes a record) is larger than the server's send buffer can grow to (4 MiB at most by
/// net.ipv4.tcp_wmem; about 3 MB was seen on loopback) and the clients' small receive buffers
/// together.
constexpr qint64 kManyRecords = 25'000;
constexpr int kSmallReceiveBuffer = 4096;

void addRecords(servertest::TestStore& store, qint64 count) {
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < ?) ");
    qzserver::Connection& connection = store.database().connection();
    const auto records =
        connection.prepare(QStringLiteral("INSERT INTO qz_tovrin (l_id, l_ztbh) ") + numbers +
                           QStringLiteral("SELECT 1000 + i, 1 FROM n"));
    records->bind(1, count);
    records->step();
    const QString columns = QStringLiteral(
        "l_pending, l_xgbz, l_ztbh, l_type, d_djrq, d_cqrq, vc_fundcode, en_dwsqje, en_qyfe, "
        "en_qyje, l_llr, vc_made, l_fhr, vc_reviewed");
    const auto versions = connection.prepare(
        QStringLiteral("INSERT INTO qz_tovrin_version (l_id, %1) ").arg(columns) + numbers +
        QStringLiteral("SELECT 1000 + i, %1 FROM n, qz_tovrin_version WHERE l_id = 1")
            .arg(columns));
    versions->bind(1, count);
    versions->step();
}

/// The raw HTTP request of the list, for a session signed in for the test.
std::string listRequest(RunningServer& server) {
    httplib::Client http(server.url().toStdString());
    http.enable_server_certificate_verification(false);
    const QByteArray signIn = qzprotocol::writeSignIn({"maker", "maker-pw"});
    const auto signedIn =
        http.Post("/v1/session", signIn.data(), size_t(signIn.size()), qzprotocol::kJsonType);
    EXPECT_TRUE(signedIn && signedIn->status == 200);
    const auto answer = qzprotocol::readSignInAnswer(
        signedIn ? QByteArray::fromStdString(signedIn->body) : QByteArray(), nullptr);
    EXPECT_TRUE(answer);
    const QByteArray call = qzprotocol::writeCall({"QZTOVRIN_PLUS_LIST", listParams("1", true)});
    return "POST /v1/call HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           (answer ? answer->token.toStdString() : std::string()) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(call.size()) +
           "\r\n\r\n" + call.toStdString();
}

enum class Reading { Nothing, Trickle };

/// Bytes a trickling reader takes at each step: the answer would take an hour.
constexpr size_t kTrickleBytes = 256;

/// A client that sends its request at once and then reads the answer a few bytes at a time
/// or not at all, with a small receive window; on a non-blocking socket so that many read side
/// by side from one thread. Over TLS the answer is taken as it comes on the wire (still
/// encrypted): what matters is how fast the client takes it.
class SlowReader {
public:
    SlowReader(int port, bool tls, Reading reading, const TlsClientContext& context,
               std::string request)
        : m_socket(connectTo(port, kSmallReceiveBuffer)), m_reading(reading),
          m_request(std::move(request)) {
        fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
        if (tls) {
            m_tls = SSL_new(context.context);
            SSL_set_fd(m_tls, m_socket);
        }
    }
    ~SlowReader() {
        if (m_tls)
            SSL_free(m_tls);
        ::close(m_socket);
    }
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    /// Sends the request once the handshake is done, then takes what this reader takes of the
    /// answer, unless the server has cut the connection.
    void stepOn() {
        if (m_cut)
            return;
        if (!m_sent)
            return sendRequest();
        if (m_reading == Reading::Nothing) {
            pollfd watched{m_socket, 0, 0};
            m_cut = ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLHUP | POLLERR));
            return;
        }
        char bytes[kTrickleBytes];
        const ssize_t got = ::recv(m_socket, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got > 0)
            m_received += size_t(got);
        else
            m_cut = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    bool cut() const { return m_cut; }
    bool sent() const { return m_sent; }
    size_t received() const { return m_received; }

private:
    void sendRequest() {
        if (m_tls) {
            const int done = SSL_connect(m_tls);
            if (done != 1) {
                const int error = SSL_get_error(m_tls, done);
                m_cut = error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE;
                return;
            }
            size_t written = 0;
            m_sent = true;
            m_cut = SSL_write_ex(m_tls, m_request.data(), m_request.size(), &written) != 1;
            return;
        }
        m_sent = true;
        m_cut = ::send(m_socket, m_request.data(), m_request.size(), MSG_NOSIGNAL) !=
                ssize_t(m_request.size());
    }

    int m_socket;
    Reading m_reading;
    std::string m_request;
    SSL* m_tls = nullptr;
    bool m_sent = false;
    bool m_cut = false;
    size_t m_received = 0;
};

struct SlowReaderCase {
    std::string name;
    Reading reading;
    bool tls;
};

class SlowReaders : public testing::TestWithParam<SlowReaderCase> {
protected:
    void SetUp() override {
        std::string skip;
        server = RunningServer::start(Backend::Sqlite, &skip, [this](qzserverd::ServerSettings& s) {
            s.plain = !GetParam().tls;
            s.workers = 2;
            s.writeTimeoutSeconds = 1;
            // Longer than the test waits: only the answer's bound can cut these readers off.
            s.readTimeoutSeconds = 30;
            s.keepAliveSeconds = 30;
        });
        ASSERT_TRUE(server) << skip;
        addRecords(server->store(), kManyRecords);
    }
    std::unique_ptr<RunningServer> server;
    TlsClientContext tls;
};

TEST_P(SlowReaders, AreCutOffAtTheAnswersDeadlineWhileAClientQueuedBehindThemIsServed) {
    const std::string request = listRequest(*server);
    std::vector<std::unique_ptr<SlowReader>> readers;
    for (int i = 0; i < 2 * server->settings().workers; ++i) {
        readers.push_back(std::make_unique<SlowReader>(server->port(), GetParam().tls,
                                                       GetParam().reading, tls, request));
        readers.back()->stepOn();
    }
    // Every worker is taken and as many readers again wait in the queue, in front of this one.
    std::atomic<bool> served = false;
    size_t listed = 0;
    std::thread queued([&] {
        signInAndList(*server, &listed);
        served = true;
    });
    const auto giveUp = Clock::now() + kPatience;
    while (Clock::now() < giveUp &&
           !(served && std::all_of(readers.begin(), readers.end(),
                                   [](const auto& reader) { return reader->cut(); }))) {
        for (const auto& reader : readers)
            reader->stepOn();
        std::this_thread::sleep_for(kTrickleStep);
    }
    const bool allCut = std::all_of(readers.begin(), readers.end(),
                                    [](const auto& reader) { return reader->cut(); });
    std::vector<size_t> received;
    for (const auto& reader : readers) {
        EXPECT_TRUE(reader->sent());
        received.push_back(reader->received());
    }
    // Closing the readers frees the workers, should they still be held, for the queued client.
    readers.clear();
    queued.join();
    EXPECT_TRUE(allCut);
    EXPECT_TRUE(served);
    EXPECT_GT(listed, size_t(4 * 1024 * 1024)) << "the answer must not fit the buffers";
    for (const size_t bytes : received)
        EXPECT_LT(bytes, listed) << "the answer came whole";
}

const SlowReaderCase kSlowReaders[] = {
    {"PlainReadingNothing", Reading::Nothing, false},
    {"PlainTrickling", Reading::Trickle, false},
    {"TlsReadingNothing", Reading::Nothing, true},
    {"TlsTrickling", Reading::Trickle, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SlowReaders, testing::ValuesIn(kSlowReaders), qztest::ParamName());

/// One end of a blocking connection, plain or TLS, for a client that paces its reading.
class PacedClient {
public:
    PacedClient(int port, SSL_CTX* tls) : m_socket(connectTo(port, kPacedReceiveBuffer)) {
        if (tls) {
            m_tls = SSL_new(tls);
            SSL_set_fd(m_tls, m_socket);
            EXPECT_EQ(SSL_connect(m_tls), 1);
        }
    }
    ~PacedClient() {
        if (m_tls)
            SSL_free(m_tls);
        ::close(m_socket);
    }
    PacedClient(const PacedClient&) = delete;
    PacedClient& operator=(const PacedClient&) = delete;

    void send(const std::string& bytes) {
        size_t written = 0;
        if (m_tls)
            EXPECT_EQ(SSL_write_ex(m_tls, bytes.data(), bytes.size(), &written), 1);
        else
            EXPECT_EQ(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                      ssize_t(bytes.size()));
    }
    /// Reads one answer (nothing else may follow it yet) in `steps` equal parts, one every
    /// kPacedStep; its body's size, or nothing when the connection ends first.
    std::optional<size_t> readAnswerPaced(size_t steps) {
        std::string text;
        size_t headEnd = std::string::npos;
        size_t whole = std::string::npos;
        size_t step = kHeadStep;
        while (text.size() < whole) {
            std::this_thread::sleep_for(kPacedStep);
            const bool headKnown = headEnd != std::string::npos;
            if (!receive(text, std::min(step, whole - text.size()), headKnown))
                return std::nullopt;
            if (!headKnown && (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
                const size_t field = text.find("Content-Length: ");
                const size_t length = field < headEnd ? std::stoul(text.substr(field + 16)) : 0;
                whole = headEnd + 4 + length;
                step = std::max<size_t>(length / steps, 1);
            }
        }
        return whole - headEnd - 4;
    }

    static constexpr int kPacedReceiveBuffer = 64 * 1024;
    static constexpr auto kPacedStep = 10ms;
    static constexpr size_t kHeadStep = 4096;

private:
    /// Appends up to `size` bytes to `text`, exactly `size` when `exactly`; false at the end.
    bool receive(std::string& text, size_t size, bool exactly) {
        std::vector<char> bytes(size);
        size_t taken = 0;
        do {
            size_t got = 0;
            if (m_tls) {
                if (SSL_read_ex(m_tls, bytes.data() + taken, size - taken, &got) != 1)
                    return false;
            } else {
                const ssize_t received = ::recv(m_socket, bytes.data() + taken, size - taken, 0);
                if (received <= 0)
                    return false;
                got = size_t(received);
            }
            taken += got;
        } while (exactly && taken < size);
        text.append(bytes.data(), taken);
        return true;
    }

    int m_socket;
    SSL* m_tls = nullptr;
};

TEST(InterimAnswers, DoNotStartTheAnswersTime) {
    std::string skip;
    auto server = RunningServer::start(Backend::Sqlite, &skip, [](qzserverd::ServerSettings& s) {
        s.plain = true;
        s.readTimeoutSeconds = 3;
        s.writeTimeoutSeconds = 1;
    });
    ASSERT_TRUE(server) << skip;
    std::string request = listRequest(*server);
    const size_t headEnd = request.find("\r\n\r\n");
    const std::string head = request.substr(0, headEnd) + "\r\nExpect: 100-continue\r\n\r\n";
    const std::string body = request.substr(headEnd + 4);
    const int socket = connectTo(server->port());
    ASSERT_EQ(::send(socket, head.data(), head.size(), 0), ssize_t(head.size()));
    EXPECT_EQ(readAnswer(socket), 100);
    // The body comes well within the request's time but after the answer's would have ended,
    // had the interim answer started it.
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(::send(socket, body.data(), body.size(), 0), ssize_t(body.size()));
    EXPECT_EQ(readAnswer(socket), 200);
    ::close(socket);
}

struct PacedCase {
    std::string name;
    bool tls;
};

class PacedReaders : public testing::TestWithParam<PacedCase> {};

TEST_P(PacedReaders, GetEveryAnswerWholeWhenEachIsTakenWithinTheLimit) {
    std::string skip;
    auto server = RunningServer::start(Backend::Sqlite, &skip, [](qzserverd::ServerSettings& s) {
        s.plain = !GetParam().tls;
        s.readTimeoutSeconds = 1;
        s.writeTimeoutSeconds = 2;
    });
    ASSERT_TRUE(server) << skip;
    addRecords(server->store(), kManyRecords);
    const std::string request = listRequest(*server);
    TlsClientContext tls;
    PacedClient client(server->port(), GetParam().tls ? tls.context : nullptr);
    // Each answer is taken in about 1.8 s, within the limit of 2 s (the server is done writing
    // sooner: the last megabytes wait in the buffers); both together take longer, so the
    // second is answered whole only because its time starts afresh.
    std::optional<size_t> first;
    for (int answer = 1; answer <= 2; ++answer) {
        client.send(request);
        const auto body = client.readAnswerPaced(180);
        ASSERT_TRUE(body) << "answer " << answer << " was cut off";
        EXPECT_GT(*body, size_t(4 * 1024 * 1024)) << "the answer must not fit the buffers";
        if (first) {
            EXPECT_EQ(*body, *first);
        }
        first = body;
    }
}

const PacedCase kPacedReaders[] = {{"Plain", false}, {"Tls", true}};

INSTANTIATE_TEST_SUITE_P(Connections, PacedReaders, testing::ValuesIn(kPacedReaders),
                         qztest::ParamName());

// Hosts starting together connect at once: the connections wait to be accepted, none is
// dropped to be tried again a second later (the listener's queue held five before). The server
// is bound but does not serve yet, so nothing is accepted while the clients connect.
TEST(ListenQueue, HoldsABurstOfConnectionsTillTheyAreAccepted) {
    std::string skip;
    const auto store = servertest::TestStore::create(Backend::Sqlite, &skip);
    ASSERT_TRUE(store) << skip;
    qzserverd::ServerSettings settings;
    settings.databaseUrl = store->url();
    settings.address = QStringLiteral("127.0.0.1");
    settings.port = 0;
    settings.plain = true;
    QString error;
    const auto server = qzserverd::AppServer::create(settings, &error);
    ASSERT_TRUE(server) << error.toStdString();

    constexpr int kBurst = 32;
    std::vector<int> sockets;
    for (int i = 0; i < kBurst; ++i) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(server->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        sockets.push_back(socket);
    }
    int connected = 0;
    for (const int socket : sockets) {
        pollfd watched{socket, POLLOUT, 0};
        int fault = -1;
        socklen_t size = sizeof fault;
        if (::poll(&watched, 1, 500) == 1 &&
            getsockopt(socket, SOL_SOCKET, SO_ERROR, &fault, &size) == 0 && fault == 0)
            ++connected;
        ::close(socket);
    }
    EXPECT_EQ(connected, kBurst);
}

} // namespace
} // namespace serverdtest
