#pragma once
// DeadlineStream: one accepted connection as cpp-httplib's Stream, plain or TLS (OpenSSL),
// whose reads end at a deadline the caller sets for each request. Past the deadline every
// read and write fails, so a request that has not arrived whole by then is never answered.
// Its answer must then be taken whole by the client within the answer time, counted from the
// answer's first write: a client that takes its answer slowly, or not at all, has the
// connection cut at that point, however steadily it reads. A connection cut at a deadline is
// reset, so that nothing still queued for it is sent.
//
// The socket is switched to non-blocking mode and every wait is a poll() bounded by the
// request's deadline (reads, the TLS handshake) or the answer's (writes): a blocking read could
// sit inside OpenSSL for a TLS record that never completes, past any deadline.

#include <chrono>
#include <functional>
#include <httplib.h>
#include <optional>
#include <vector>

namespace qzserverd {

class DeadlineStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    /// Takes over `socket` (shut and closed with the stream). With a `tls` context the
    /// connection is the server's end of a TLS session, made by handshake(). Each answer
    /// must be taken whole within `answerTime` of its first write.
    DeadlineStream(int socket, SSL_CTX* tls, std::chrono::milliseconds answerTime);
    ~DeadlineStream() override;
    DeadlineStream(const DeadlineStream&) = delete;
    DeadlineStream& operator=(const DeadlineStream&) = delete;

    /// Waits until bytes from the client are there (or the client closed); false at `until`
    /// or once `stopping` answers true (asked every kStopCheck).
    bool awaitBytes(Clock::time_point until, const std::function<bool()>& stopping);
    /// Starts the next request: its reads (and the handshake) must be done by `deadline`, and
    /// its answer's time starts afresh with the answer's first write.
    void beginRequest(Clock::time_point deadline);
    /// Whether a read, the handshake or an answer ran into its deadline.
    bool expired() const { return m_expired; }
    /// Completes the TLS handshake by the deadline; true at once for plain HTTP.
    bool handshake();

    static constexpr std::chrono::milliseconds kStopCheck{100};

    // httplib::Stream
    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

private:
    /// One attempt at a transfer: its bytes (0: the end, -1: failed) when `waitFor` is 0,
    /// else the poll() event to wait for before trying again.
    struct Attempt {
        ssize_t bytes;
        short waitFor;
    };
    Attempt tryReceive(char* into, size_t size);
    Attempt trySend(const char* from, size_t size);
    Attempt tlsAttempt(int done, size_t bytes);
    bool waitFor(short events, Clock::time_point until) const;
    /// When the answer being written must be taken whole; its first write starts the clock.
    Clock::time_point answerDeadline() const;
    bool hasBuffered() const;
    /// Refills the read buffer; false at the end, on failure or past the deadline.
    bool fill();

    int m_socket;
    SSL* m_tls = nullptr;
    bool m_tlsFailed = false;
    std::chrono::milliseconds m_answerTime;
    Clock::time_point m_deadline = Clock::now();
    /// Set by the answer's first write (or is_writable()), which cpp-httplib makes through
    /// const and non-const members alike; cleared by beginRequest() and by every read.
    mutable std::optional<Clock::time_point> m_answerDeadline;
    bool m_expired = false;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
};

} // namespace qzserverd
