#include "DeadlineServer.h"

#include "DeadlineStream.h"

#include <sys/socket.h>

namespace qzserverd {
namespace {

using Clock = DeadlineStream::Clock;

} // namespace

DeadlineServer::DeadlineServer(const ConnectionLimits& limits) : m_limits(limits) {}

DeadlineServer::DeadlineServer(const ConnectionLimits& limits, const std::string& certificateFile,
                               const std::string& keyFile)
    : m_limits(limits), m_context(SSL_CTX_new(TLS_server_method())) {
    m_valid = m_context && SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION) == 1 &&
              SSL_CTX_use_certificate_chain_file(m_context, certificateFile.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(m_context, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
              SSL_CTX_check_private_key(m_context) == 1;
    if (m_context)
        SSL_CTX_set_options(m_context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
}

DeadlineServer::~DeadlineServer() {
    SSL_CTX_free(m_context);
}

bool DeadlineServer::is_valid() const {
    return m_valid;
}

bool DeadlineServer::widenListenQueue() {
    // Listening again on a listening socket changes its queue of pending connections.
    return ::listen(svr_sock_, SOMAXCONN) == 0;
}

bool DeadlineServer::process_and_close_socket(socket_t sock) {
    // cpp-httplib's Server ignores SIGPIPE for the process, so a write to a client that has
    // gone (plain or through OpenSSL) fails instead of ending the server.
    DeadlineStream stream(sock, m_context, m_limits.answer);
    const auto stopping = [this] {
        return this->stopping();
    };
    // A connection that sends nothing is as idle as a kept-alive one between requests.
    if (!stream.awaitBytes(Clock::now() + m_limits.keepAlive, stopping))
        return false;
    // The first request's time includes the handshake: both must be done by then.
    stream.beginRequest(Clock::now() + m_limits.request);
    if (!stream.handshake())
        return false;
    serveRequests(stream, stopping);
    return true;
}

void DeadlineServer::serveRequests(DeadlineStream& stream, const std::function<bool()>& stopping) {
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        bool closed = false;
        if (!process_request(stream, left == 1, closed, nullptr) || closed || stream.expired())
            return;
        if (!stream.awaitBytes(Clock::now() + m_limits.keepAlive, stopping))
            return;
        stream.beginRequest(Clock::now() + m_limits.request);
    }
}

} // namespace qzserverd
