#include "DeadlineStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qzserverd {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

/// cpp-httplib reads a request line byte by byte; the buffer saves a system call for each.
constexpr size_t kBufferBytes = 16 * 1024;

void addressOf(int (*lookup)(int, sockaddr*, socklen_t*), int socket, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = 0;
    if (lookup(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

} // namespace

DeadlineStream::DeadlineStream(int socket, SSL_CTX* tls, milliseconds answerTime)
    : m_socket(socket), m_answerTime(answerTime), m_buffer(kBufferBytes) {
    const int flags = fcntl(m_socket, F_GETFL);
    fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    if (tls) {
        m_tls = SSL_new(tls);
        m_tlsFailed = !m_tls || SSL_set_fd(m_tls, m_socket) != 1;
    }
}

DeadlineStream::~DeadlineStream() {
    if (m_tls) {
        // One try at a close_notify; a client that takes nothing more does not hold us.
        if (!m_expired && !m_tlsFailed && SSL_is_init_finished(m_tls)) {
            ERR_clear_error();
            SSL_shutdown(m_tls);
        }
        SSL_free(m_tls);
        ERR_clear_error();
    }
    if (m_expired) {
        // Reset rather than close: what is still queued for a client that would not take it
        // in time is dropped now, instead of being offered to it for minutes by the kernel.
        const linger abort{1, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        ::shutdown(m_socket, SHUT_RDWR);
    }
    ::close(m_socket);
}

bool DeadlineStream::awaitBytes(Clock::time_point until, const std::function<bool()>& stopping) {
    for (;;) {
        if (hasBuffered())
            return true;
        const Clock::time_point now = Clock::now();
        if (stopping() || now >= until)
            return false;
        if (waitFor(POLLIN, std::min(until, now + kStopCheck)))
            return true;
    }
}

void DeadlineStream::beginRequest(Clock::time_point deadline) {
    m_deadline = deadline;
    m_answerDeadline.reset();
}

bool DeadlineStream::handshake() {
    if (!m_tls)
        return !m_tlsFailed;
    for (;;) {
        ERR_clear_error();
        const int done = SSL_accept(m_tls);
        if (done == 1)
            return true;
        const Attempt attempt = tlsAttempt(done, 0);
        if (attempt.waitFor == 0) {
            m_tlsFailed = true;
            return false;
        }
        if (!waitFor(attempt.waitFor, m_deadline)) {
            m_expired = true;
            return false;
        }
    }
}

bool DeadlineStream::is_readable() const {
    return hasBuffered() || (!m_expired && waitFor(POLLIN, m_deadline));
}

bool DeadlineStream::is_writable() const {
    return !m_expired && waitFor(POLLOUT, answerDeadline());
}

ssize_t DeadlineStream::read(char* ptr, size_t size) {
    // What was written before the request has been read whole was an interim answer (100
    // Continue, before the body): the answer's time starts with what is written after it.
    m_answerDeadline.reset();
    if (m_begin == m_end && !fill())
        return m_expired ? -1 : 0;
    const size_t taken = std::min(size, m_end - m_begin);
    std::memcpy(ptr, m_buffer.data() + m_begin, taken);
    m_begin += taken;
    return ssize_t(taken);
}

bool DeadlineStream::fill() {
    m_begin = m_end = 0;
    while (!m_expired) {
        const Attempt attempt = tryReceive(m_buffer.data(), m_buffer.size());
        if (attempt.waitFor == 0) {
            if (attempt.bytes <= 0)
                return false;
            m_end = size_t(attempt.bytes);
            return true;
        }
        if (!waitFor(attempt.waitFor, m_deadline))
            m_expired = true;
    }
    return false;
}

ssize_t DeadlineStream::write(const char* ptr, size_t size) {
    // OpenSSL refuses a write of nothing; there is nothing to wait for either.
    if (size == 0)
        return m_expired ? -1 : 0;
    // One bound for the whole answer, not for each step: a client that takes a few bytes now
    // and then would otherwise hold the worker for as long as it liked.
    const Clock::time_point until = answerDeadline();
    while (!m_expired) {
        if (Clock::now() >= until)
            break;
        const Attempt attempt = trySend(ptr, size);
        // Nothing written and nothing to wait for (a closed TLS session answers 0) is an end:
        // the caller would otherwise try again until the deadline.
        if (attempt.waitFor == 0)
            return attempt.bytes > 0 ? attempt.bytes : -1;
        if (!waitFor(attempt.waitFor, until))
            break;
    }
    m_expired = true;
    return -1;
}

DeadlineStream::Clock::time_point DeadlineStream::answerDeadline() const {
    if (!m_answerDeadline)
        m_answerDeadline = Clock::now() + m_answerTime;
    return *m_answerDeadline;
}

DeadlineStream::Attempt DeadlineStream::tryReceive(char* into, size_t size) {
    if (m_tls) {
        size_t bytes = 0;
        ERR_clear_error();
        const int done = SSL_read_ex(m_tls, into, size, &bytes);
        return tlsAttempt(done, bytes);
    }
    for (;;) {
        const ssize_t bytes = ::recv(m_socket, into, size, 0);
        if (bytes >= 0)
            return {bytes, 0};
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {-1, POLLIN};
        if (errno != EINTR)
            return {-1, 0};
    }
}

DeadlineStream::Attempt DeadlineStream::trySend(const char* from, size_t size) {
    if (m_tls) {
        size_t bytes = 0;
        ERR_clear_error();
        const int done = SSL_write_ex(m_tls, from, size, &bytes);
        return tlsAttempt(done, bytes);
    }
    for (;;) {
        const ssize_t bytes = ::send(m_socket, from, size, MSG_NOSIGNAL);
        if (bytes >= 0)
            return {bytes, 0};
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {-1, POLLOUT};
        if (errno != EINTR)
            return {-1, 0};
    }
}

DeadlineStream::Attempt DeadlineStream::tlsAttempt(int done, size_t bytes) {
    if (done == 1)
        return {ssize_t(bytes), 0};
    switch (SSL_get_error(m_tls, done)) {
    case SSL_ERROR_WANT_READ:
        return {-1, POLLIN};
    case SSL_ERROR_WANT_WRITE:
        return {-1, POLLOUT};
    case SSL_ERROR_ZERO_RETURN:
        return {0, 0};
    default:
        m_tlsFailed = true;
        return {-1, 0};
    }
}

bool DeadlineStream::waitFor(short events, Clock::time_point until) const {
    for (;;) {
        const auto left = duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watched{m_socket, events, 0};
        const int ready = ::poll(&watched, 1, int(std::min<long long>(left, 60'000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool DeadlineStream::hasBuffered() const {
    return m_begin < m_end || (m_tls && SSL_pending(m_tls) > 0);
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    addressOf(::getpeername, m_socket, ip, port);
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const {
    addressOf(::getsockname, m_socket, ip, port);
}

} // namespace qzserverd
