/*
 * Turns each client operation into one HTTP exchange with the server. ServerClient::create checks
 * the endpoint's URL and pin and has Impl build a plain or TLS client; after that requests pass
 * through send, and their results, except that of a sign-out, go to successBody, which sorts out
 * failures before a Protocol.h reader parses the body. The operator and the bearer token are one
 * shared state, set by signIn and dropped by sessionEnded, also when any of these answers is a
 * 401. A certificate refusal takes a side path: verify stores its text during the handshake and
 * failureText picks it up once the request has failed.
 */
#include "ServerClient.h"

#include "Addresses.h"

#include <QUrl>
#include <algorithm>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace qzprotocol {
namespace {

// T appears only in the return type, so callers must name it. A null `error` is allowed and drops
// the reason.
template <typename T> std::optional<T> refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

/// The answer's body without a copy; valid while the response lives.
QByteArray bodyOf(const httplib::Response& response) {
    return QByteArray::fromRawData(response.body.data(), qsizetype(response.body.size()));
}

// The digest covers the whole encoded certificate, so a reissued certificate has another
// fingerprint even when its key is unchanged. The buffer is larger than needed; `length` cuts the
// result to the 32 bytes that fingerprintDigest also yields, which is what makes the two
// comparable.
QByteArray sha256Of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(certificate, EVP_sha256(), digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length));
}

} // namespace

// connectTo hands this object's address to OpenSSL as the callback's argument, so an Impl must
// stay where it was built; only the unique_ptr around it may move.
class ServerClient::Impl {
public:
    Impl(const ServerEndpoint& endpoint, const QUrl& url) : m_endpoint(endpoint), m_url(url) {}

    bool connectTo(QString* error);

    // The refusal is cleared before each request, since failureText would otherwise blame an old
    // certificate refusal for a later, unrelated failure. The callable gets the base type, so the
    // same lambdas serve plain and TLS connections. connectTo must have succeeded first.
    template <typename Send> httplib::Result send(Send&& request) {
        m_tlsRefusal.clear();
        return std::forward<Send>(request)(*m_http);
    }
    /// Why a request got no answer: the certificate's refusal when there was one.
    QString failureText(const httplib::Result& result) const;

    std::optional<OperatorInfo> signIn(const QString& login, const QString& password,
                                       QString* error);
    void signOut();
    int call(const QString& service, const QString& params, QString& data, QString& error);
    std::optional<Profile> profile(QString* error);
    std::optional<QString> databaseDate(QString* error);

    // Set exactly while this client holds a session it believes in; the server may have ended it
    // already.
    std::optional<OperatorInfo> m_operator;

private:
    static int verifyCertificate(X509_STORE_CTX* store, void* self);
    bool verify(X509_STORE_CTX* store);
    /// The answer's body when it is a success (valid while `result` lives), else nothing with
    /// the reason.
    std::optional<QByteArray> successBody(const httplib::Result& result, QString* error);
    // Changes local state only and sends nothing. Operator and token go together, so that
    // isSignedIn and the credentials in use cannot disagree.
    void sessionEnded() {
        m_operator.reset();
        m_http->set_bearer_token_auth("");
    }

    ServerEndpoint m_endpoint;
    QUrl m_url;
    // Null until connectTo succeeds; holds an SSLClient for https.
    std::unique_ptr<httplib::ClientImpl> m_http;
    QString m_tlsRefusal;
};

// Prepares the client without contacting the server; the connection is made by the first request.
// The one failure possible here is a trust store that cannot be loaded.
bool ServerClient::Impl::connectTo(QString* error) {
    const std::string host = m_url.host().toStdString();
    const bool tls = m_url.scheme() == QLatin1String("https");
    const int port = m_url.port(tls ? 443 : 80);
    if (!tls) {
        m_http = std::make_unique<httplib::ClientImpl>(host, port);
    } else {
        auto client = std::make_unique<httplib::SSLClient>(host, port);
        SSL_CTX* context = client->ssl_context();
        // The two sources exclude each other: with a CA file given, the system's store is not
        // loaded in addition.
        const bool trustLoaded =
            m_endpoint.caFile.isEmpty()
                ? SSL_CTX_set_default_verify_paths(context) == 1
                : SSL_CTX_load_verify_locations(
                      context, m_endpoint.caFile.toLocal8Bit().constData(), nullptr) == 1;
        if (!trustLoaded) {
            refuse<bool>(error, QStringLiteral("无法读取 CA 文件 %1").arg(m_endpoint.caFile));
            return false;
        }
        // The check is ours (trust store or pin, and the host name), made during the handshake,
        // so that an untrusted server never receives a password.
        client->enable_server_certificate_verification(false);
        // SSL_VERIFY_PEER is what makes a refusal by the callback end the handshake; with
        // SSL_VERIFY_NONE an OpenSSL client carries on regardless.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        // This callback replaces OpenSSL's whole chain verification, so nothing about the
        // certificate is checked unless verify does it.
        SSL_CTX_set_cert_verify_callback(context, &Impl::verifyCertificate, this);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        m_http = std::move(client);
    }
    m_http->set_keep_alive(true);
    m_http->set_tcp_nodelay(true);
    // The shorter limit wins: the default 60 seconds gives 10 for connecting, a setting of 5 gives
    // 5. Reading and writing get the full setting.
    m_http->set_connection_timeout(std::min(m_endpoint.timeoutSeconds, kConnectSeconds), 0);
    m_http->set_read_timeout(m_endpoint.timeoutSeconds, 0);
    m_http->set_write_timeout(m_endpoint.timeoutSeconds, 0);
    return true;
}

// Adapts the C callback to the member function; OpenSSL expects 1 to accept and 0 to refuse.
int ServerClient::Impl::verifyCertificate(X509_STORE_CTX* store, void* self) {
    return static_cast<Impl*>(self)->verify(store) ? 1 : 0;
}

// Decides in a fixed order: no certificate is refused, a pin settles the matter alone, and only
// without a pin are chain and host name examined. Every path that answers false must leave its
// reason in m_tlsRefusal, or the user sees just a general connection error.
bool ServerClient::Impl::verify(X509_STORE_CTX* store) {
    X509* presented = X509_STORE_CTX_get0_cert(store);
    if (!presented) {
        m_tlsRefusal = QStringLiteral("服务器没有出示证书");
        return false;
    }
    const QByteArray fingerprint = sha256Of(presented);
    if (!m_endpoint.pinnedFingerprint.isEmpty()) {
        // Both sides are compared as raw bytes, so colons and letter case in the setting do not
        // matter. create has refused a pin that decodes to nothing, so an empty digest cannot
        // match here.
        if (fingerprint == fingerprintDigest(m_endpoint.pinnedFingerprint))
            return true;
        m_tlsRefusal = QStringLiteral("服务器证书的指纹 %1 与设置的 %2 不符，已拒绝连接")
                           .arg(fingerprintText(fingerprint), m_endpoint.pinnedFingerprint);
        return false;
    }
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(store);
    const QByteArray host = m_url.host().toUtf8();
    // The expected name has to be set before X509_verify_cert, which checks it along with the
    // chain. IP addresses need their own call because certificates list them apart from DNS names.
    if (IsIpAddress(m_url.host()))
        X509_VERIFY_PARAM_set1_ip_asc(parameters, host.constData());
    else
        X509_VERIFY_PARAM_set1_host(parameters, host.constData(), size_t(host.size()));
    // The result can also be negative for an internal error, so anything but 1 counts as a
    // refusal.
    if (X509_verify_cert(store) == 1)
        return true;
    m_tlsRefusal =
        QStringLiteral(
            "服务器证书不受信任（%1）。若确认这是您的服务器，请在设置中给出签发它的 CA 文件，"
            "或固定它的 SHA-256 指纹 %2")
            .arg(QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(store))),
                 fingerprintText(fingerprint));
    return false;
}

// The stored refusal comes first because httplib knows only that the TLS connection failed, not
// why.
QString ServerClient::Impl::failureText(const httplib::Result& result) const {
    if (!m_tlsRefusal.isEmpty())
        return m_tlsRefusal;
    return QStringLiteral("无法连接到服务器 %1（%2）")
        .arg(m_endpoint.url, QString::fromStdString(httplib::to_string(result.error())));
}

// Both failure kinds fill `error`: no answer at all gets failureText, a status outside 200 to 299
// gets the text of the error body.
std::optional<QByteArray> ServerClient::Impl::successBody(const httplib::Result& result,
                                                          QString* error) {
    if (!result)
        return refuse<QByteArray>(error, failureText(result));
    // A 401 means the server no longer accepts the token, so the local session is dropped first;
    // the code then falls through, as 401 / 100 is 4, and reports the server's reason.
    if (result->status == 401)
        sessionEnded();
    if (result->status / 100 != 2)
        return refuse<QByteArray>(error, readError(bodyOf(*result)));
    return bodyOf(*result);
}

// The old session is ended first, while its token is still set. It is therefore gone even when the
// new sign-in fails.
std::optional<OperatorInfo> ServerClient::Impl::signIn(const QString& login,
                                                       const QString& password, QString* error) {
    if (m_operator)
        signOut();
    const std::string body = writeSignIn({login, password}).toStdString();
    const auto result =
        send([&](httplib::ClientImpl& http) { return http.Post(kSessionPath, body, kJsonType); });
    const auto answerBody = successBody(result, error);
    if (!answerBody)
        return std::nullopt;
    const auto answer = readSignInAnswer(*answerBody, error);
    if (!answer)
        return std::nullopt;
    // Token and operator are stored only after the answer has been read completely, so each
    // failure above leaves the client signed out.
    m_http->set_bearer_token_auth(answer->token.toStdString());
    m_operator = answer->who;
    return m_operator;
}

// Does nothing without an operator, so destroying a signed-out client causes no traffic. The
// DELETE must precede sessionEnded because it needs the token; its result is ignored, but it can
// wait as long as the timeouts allow.
void ServerClient::Impl::signOut() {
    if (!m_operator)
        return;
    send([](httplib::ClientImpl& http) { return http.Delete(kSessionPath); });
    sessionEnded();
}

// Clears both outputs first, so at most one of them is filled on return. `params` must not be the
// same string as `data` or `error`, since it is read after the clearing.
int ServerClient::Impl::call(const QString& service, const QString& params, QString& data,
                             QString& error) {
    data.clear();
    error.clear();
    if (!m_operator) {
        error = QStringLiteral("尚未登录，不能调用业务方法");
        return kCallFailed;
    }
    const std::string body = writeCall({service, params}).toStdString();
    const auto result =
        send([&](httplib::ClientImpl& http) { return http.Post(kCallPath, body, kJsonType); });
    const auto answer = successBody(result, &error);
    if (!answer)
        return kCallFailed;
    bool isNumber = false;
    // toInt answers 0 for a missing or malformed header, which would pass for a real result;
    // isNumber tells the two apart.
    const int code =
        QString::fromStdString(result->get_header_value(kResultHeader)).toInt(&isNumber);
    if (!isNumber) {
        error = QStringLiteral("服务器的应答缺少结果码");
        return kCallFailed;
    }
    (code < 0 ? error : data) = QString::fromUtf8(*answer);
    // The sign has chosen the output: a code of -1 puts the body in `error`, 0 or 3 puts it in
    // `data`. fromUtf8 copies the text, so it outlives `result`.
    return code;
}

// Unlike call, this asks the server without looking at m_operator first; a 401 then marks the
// client as signed out.
std::optional<Profile> ServerClient::Impl::profile(QString* error) {
    const auto result = send([](httplib::ClientImpl& http) { return http.Get(kProfilePath); });
    const auto body = successBody(result, error);
    return body ? readProfile(*body, error) : std::nullopt;
}

// `result` must stay a named local here, because `body` only views the bytes it owns.
std::optional<QString> ServerClient::Impl::databaseDate(QString* error) {
    const auto result = send([](httplib::ClientImpl& http) { return http.Get(kDatePath); });
    const auto body = successBody(result, error);
    return body ? readDate(*body, error) : std::nullopt;
}

// Checks the settings from the outside in, URL, encryption, then pin, before any client exists, so
// every failure here is a local one.
std::unique_ptr<ServerClient> ServerClient::create(const ServerEndpoint& endpoint, QString* error) {
    const QUrl url(endpoint.url, QUrl::StrictMode);
    const bool tls = url.scheme() == QLatin1String("https");
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    // Requests use the fixed paths of Protocol.h and take only scheme, host and port from the URL.
    // One ending in "/" therefore passes, while "/api" or "?x=1" at the end is refused rather than
    // silently ignored.
    if (!url.isValid() || url.host().isEmpty() || (!tls && url.scheme() != QLatin1String("http")) ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery())
        return fail(QStringLiteral("服务器地址 %1 无效，应为 https://主机:端口").arg(endpoint.url));
    if (!tls && !IsLoopback(url.host()))
        return fail(QStringLiteral("不加密的 http:// 只能连接本机（%1 不是）；请使用 https://")
                        .arg(url.host()));
    // Refusing a malformed pin here reports it as a wrong setting instead of as a mismatch at
    // every handshake.
    if (!endpoint.pinnedFingerprint.isEmpty() &&
        fingerprintDigest(endpoint.pinnedFingerprint).isEmpty())
        return fail(QStringLiteral("证书指纹 %1 无效，应为 64 位十六进制（可用冒号分隔）")
                        .arg(endpoint.pinnedFingerprint));
    auto impl = std::make_unique<Impl>(endpoint, url);
    if (!impl->connectTo(error))
        return nullptr;
    // The constructor is private, which rules out make_unique. Moving the pointer leaves the Impl
    // at the address given to OpenSSL.
    return std::unique_ptr<ServerClient>(new ServerClient(std::move(impl)));
}

ServerClient::ServerClient(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Must be defined where Impl is complete, as m_impl is deleted here.
ServerClient::~ServerClient() {
    m_impl->signOut();
}

std::optional<OperatorInfo> ServerClient::signIn(const QString& login, const QString& password,
                                                 QString* error) {
    return m_impl->signIn(login, password, error);
}

void ServerClient::signOut() {
    m_impl->signOut();
}

// Tells the local view: a session that expired on the server still counts until a request is
// answered with 401.
bool ServerClient::isSignedIn() const {
    return m_impl->m_operator.has_value();
}

std::optional<OperatorInfo> ServerClient::signedInOperator() const {
    return m_impl->m_operator;
}

int ServerClient::call(const QString& service, const QString& params, QString& data,
                       QString& error) {
    return m_impl->call(service, params, data, error);
}

std::optional<Profile> ServerClient::profile(QString* error) {
    return m_impl->profile(error);
}

std::optional<QString> ServerClient::databaseDate(QString* error) {
    return m_impl->databaseDate(error);
}

} // namespace qzprotocol
