#pragma once
// DeadlineServer: cpp-httplib's server, with a deadline for each whole request. cpp-httplib
// bounds every single read by its read timeout only, so a client that sends a byte now and
// then holds a worker for as long as it likes. Here a request (the first one on a TLS
// connection together with the handshake) must arrive whole within `request` of its first
// byte, else the connection is shut and the worker is free for the next one; the request gets
// no answer. The client must take each answer whole within `answer` of its first byte written,
// else the connection is reset there. Between requests a kept-alive connection waits at most
// `keepAlive` for the next; a request that came while the previous answer was being written
// (pipelined) is timed from when the server turns to it: the wait behind that answer was the
// server's, and is bounded by the answer's own limit.
//
// cpp-httplib hands each accepted socket to the virtual process_and_close_socket() on a thread
// of its task queue; this class overrides it and serves the connection through a stream of its
// own (DeadlineStream: plain or TLS over OpenSSL) whose reads end at the deadline, handing each
// request to cpp-httplib's process_request(), which is there for derived servers. Parsing,
// routing and answering stay cpp-httplib's. The worker that reads keeps the deadline itself,
// so no thread watches from outside and no socket has to be found behind the library's back
// (its socket-options hook sees only the listening socket).

#include <chrono>
#include <functional>
#include <httplib.h>
#include <string>

namespace qzserverd {

struct ConnectionLimits {
    /// A whole request (with the TLS handshake for the first one), from its first byte.
    std::chrono::milliseconds request;
    /// How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds keepAlive;
    /// A whole answer, from its first byte written until its last is in the system's send
    /// buffer (what that buffer still holds, the client may take later without a worker).
    std::chrono::milliseconds answer;
};

class DeadlineServer : public httplib::Server {
public:
    /// A server of plain HTTP.
    explicit DeadlineServer(const ConnectionLimits& limits);
    /// A server of HTTPS (TLS 1.2 or later) with the PEM certificate chain and key in these
    /// files; is_valid() answers false when they cannot be used.
    DeadlineServer(const ConnectionLimits& limits, const std::string& certificateFile,
                   const std::string& keyFile);
    ~DeadlineServer() override;
    DeadlineServer(const DeadlineServer&) = delete;
    DeadlineServer& operator=(const DeadlineServer&) = delete;

    bool is_valid() const override;
    /// Lets as many connections wait to be accepted as the system allows, where cpp-httplib
    /// lets five: a burst of clients connecting at once (hosts starting together) would
    /// otherwise have the requests past the fifth dropped, and each retried only a second
    /// later. Called once bound; false when the bound socket does not take it.
    bool widenListenQueue();

private:
    bool process_and_close_socket(socket_t sock) override;
    /// Serves requests on `stream` until the client closes, a request misses its deadline, the
    /// connection idles past the keep-alive time, or `stopping` answers true.
    void serveRequests(class DeadlineStream& stream, const std::function<bool()>& stopping);
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    ConnectionLimits m_limits;
    /// Null for plain HTTP.
    SSL_CTX* m_context = nullptr;
    bool m_valid = true;
};

} // namespace qzserverd
