// The application server over HTTPS, as its clients see it: sign-in and sign-out, sessions
// ending, the wait after failed sign-ins, business methods answering exactly what they answer
// in process, the protocol's refusals and limits, and the listeners it refuses.

#include "LoginThrottle.h"
#include "ServerdFixture.h"
#include "SessionStore.h"
#include "protocol/Protocol.h"

#include <httplib.h>

namespace serverdtest {
namespace {

using servertest::listParams;
using servertest::reviewParams;
using servertest::viewParams;

/// A raw HTTPS client of `server`, for what the protocol's own client never sends.
std::unique_ptr<httplib::SSLClient> rawClient(const RunningServer& server) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port());
    // The raw client does not pin the server's self-signed certificate, so with verification on
    // the handshake would fail and no request would get an answer.
    client->enable_server_certificate_verification(false);
    return client;
}

// The result must hold a response: after a failed connection there is no body to read, so callers
// use this only where the server is expected to answer.
QString errorOf(const httplib::Result& result) {
    return qzprotocol::readError(QByteArray::fromStdString(result->body));
}

/// Signs in over the raw client and answers the token.
std::string rawSignIn(httplib::SSLClient& client, const QString& login) {
    // The password follows from the login, as the test seed has it: "maker" signs in with
    // "maker-pw". The token is only handed back; a caller that wants the session used must put it
    // on the client itself.
    const auto result =
        client.Post(qzprotocol::kSessionPath,
                    qzprotocol::writeSignIn({login, login + QStringLiteral("-pw")}).toStdString(),
                    qzprotocol::kJsonType);
    EXPECT_TRUE(result && result->status == 200);
    const auto answer =
        qzprotocol::readSignInAnswer(QByteArray::fromStdString(result->body), nullptr);
    // An unreadable answer gives an empty token, so the calling test runs on and fails at its next
    // request rather than here.
    return answer ? answer->token.toStdString() : std::string();
}

// The empty subclass gives these tests a suite name of their own to instantiate per back end. The
// inherited SetUp starts a server for each test, so failure counts and sessions never carry over
// from one test to the next.
class SignIn : public ServerdTest {};

TEST_P(SignIn, AnswersTheOperatorAndAStoredSessionThatSignOutEnds) {
    QString error;
    auto client = qzprotocol::ServerClient::create(server->endpoint(), &error);
    ASSERT_TRUE(client) << error.toStdString();
    const auto who = client->signIn(QStringLiteral("maker"), QStringLiteral("maker-pw"), &error);
    ASSERT_TRUE(who) << error.toStdString();
    EXPECT_EQ(who->login, QStringLiteral("maker"));
    EXPECT_TRUE(client->isSignedIn());

    QString data;
    // A business call that succeeds here shows that the sign-in is usable, so the same call
    // failing below can only be due to the sign-out.
    EXPECT_EQ(client->call("QZTOVRIN_PLUS_GetFundCode", "<param ztbh=\"1\"/>", data, error), 0)
        << error.toStdString();
    client->signOut();
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_EQ(client->call("QZTOVRIN_PLUS_GetFundCode", "<param ztbh=\"1\"/>", data, error),
              qzprotocol::kCallFailed);
    EXPECT_EQ(error, QStringLiteral("尚未登录，不能调用业务方法"));
}

TEST_P(SignIn, TheSignedOutTokenIsRefusedAndOnlyItsHashIsStored) {
    const auto raw = rawClient(*server);
    const std::string token = rawSignIn(*raw, QStringLiteral("maker"));
    // This reads the session table directly through the test store's connection, past the server,
    // to see what was really written.
    const auto stored = server->store().database().connection().prepare(
        QStringLiteral("SELECT vc_token FROM qz_session"));
    ASSERT_TRUE(stored->step());
    EXPECT_EQ(stored->text(0), qzserverd::SessionStore::storedForm(QString::fromStdString(token)));
    EXPECT_NE(stored->text(0), QString::fromStdString(token));
    // Resetting makes the step at the end run the query again from the start. Without it, that
    // step would merely move past the one row already read and find nothing, even if the session
    // were still stored.
    stored->reset();

    raw->set_bearer_token_auth(token);
    // The token has to work before the sign-out; otherwise the 401 afterwards would prove nothing.
    EXPECT_EQ(raw->Get(qzprotocol::kProfilePath)->status, 200);
    EXPECT_EQ(raw->Delete(qzprotocol::kSessionPath)->status, 204);
    const auto after = raw->Get(qzprotocol::kProfilePath);
    EXPECT_EQ(after->status, 401);
    EXPECT_EQ(errorOf(after), QStringLiteral("未登录或会话已过期，请重新登录"));
    EXPECT_FALSE(stored->step());
}

TEST_P(SignIn, AWrongPasswordAndAnUnknownLoginGetTheSameText) {
    QString error;
    auto client = qzprotocol::ServerClient::create(server->endpoint(), &error);
    ASSERT_TRUE(client);
    QString wrongPassword;
    QString unknownLogin;
    // The two errors go to separate strings so that they can be compared: one text for both cases
    // keeps the answer from telling which logins exist.
    EXPECT_FALSE(client->signIn(QStringLiteral("maker"), QStringLiteral("nope"), &wrongPassword));
    EXPECT_FALSE(client->signIn(QStringLiteral("nobody"), QStringLiteral("nope"), &unknownLogin));
    EXPECT_EQ(wrongPassword, QStringLiteral("操作员或密码错误"));
    EXPECT_EQ(unknownLogin, wrongPassword);
    EXPECT_FALSE(client->isSignedIn());
}

TEST_P(SignIn, TheWaitAfterFailedSignInsDoublesAndTheRightPasswordWaitsToo) {
    const auto raw = rawClient(*server);
    const auto attempt = [&](const QString& password) {
        return raw->Post(qzprotocol::kSessionPath,
                         qzprotocol::writeSignIn({QStringLiteral("maker"), password}).toStdString(),
                         qzprotocol::kJsonType);
    };
    // These failures use up the free ones: each is checked and answered 401, and none starts a
    // wait.
    for (int i = 0; i < qzserverd::LoginThrottle::kFreeLoginFailures; ++i)
        EXPECT_EQ(attempt(QStringLiteral("wrong"))->status, 401);
    std::vector<std::string> waits;
    for (int round = 0; round < 4; ++round) {
        // The failure past the free ones starts a wait; within it even the right password
        // is refused without being checked.
        EXPECT_EQ(attempt(QStringLiteral("wrong"))->status, 401);
        const auto refused = attempt(QStringLiteral("maker-pw"));
        ASSERT_EQ(refused->status, 429);
        waits.push_back(refused->get_header_value("Retry-After"));
        EXPECT_EQ(errorOf(refused), QStringLiteral("登录失败次数过多，请 %1 秒后再试")
                                        .arg(QString::fromStdString(waits.back())));
        // Moving the clock by exactly the announced seconds ends the wait, so the next round's
        // wrong password is checked again (401, not 429). No real time passes.
        server->advanceClock(std::stoll(waits.back()));
    }
    // Each round adds one checked failure, and each doubles the wait. The right passwords refused
    // in between must not count as failures, or the series would grow faster than 1, 2, 4, 8.
    EXPECT_EQ(waits, (std::vector<std::string>{"1", "2", "4", "8"}));
    EXPECT_EQ(attempt(QStringLiteral("maker-pw"))->status, 200);
    // A success clears the login's count: the next failure is a free one again.
    EXPECT_EQ(attempt(QStringLiteral("wrong"))->status, 401);
    EXPECT_EQ(attempt(QStringLiteral("maker-pw"))->status, 200);
}

class Sessions : public ServerdTest {};

TEST_P(Sessions, EndAfterTheIdleTimeButUseKeepsThemAlive) {
    const qint64 idle = server->settings().sessions.idleSeconds;
    auto client = server->signedIn(QStringLiteral("maker"));
    QString error;
    for (int step = 0; step < 3; ++step) {
        // Each gap stays kTouchSeconds short of the idle time, yet the three together go past it.
        // With an idle time of 1800 and a touch of 60, say, they add up to 5220 seconds, which
        // only a session renewed by use survives.
        server->advanceClock(idle - qzserverd::SessionStore::kTouchSeconds);
        EXPECT_TRUE(client->profile(&error)) << "step " << step << ": " << error.toStdString();
    }
    // The gap since the last use is now exactly the idle time, so this also fixes the boundary: a
    // session has ended at the limit, not one second after it.
    server->advanceClock(idle);
    EXPECT_FALSE(client->profile(&error));
    EXPECT_EQ(error, QStringLiteral("未登录或会话已过期，请重新登录"));
    EXPECT_FALSE(client->isSignedIn());
}

TEST_P(Sessions, EndAtTheirAbsoluteEndHoweverOftenUsed) {
    const qzserverd::SessionPolicy policy = server->settings().sessions;
    auto client = server->signedIn(QStringLiteral("maker"));
    QString error;
    qint64 elapsed = 0;
    // Steps of half the idle time keep the session in use, and the condition keeps every step
    // before the absolute end. With idle 100 and absolute 250, the loop stops at 200, since 200 +
    // 50 is not below 250. The idle time must be at least 2 seconds, because a step of 0 would
    // never end the loop.
    while (elapsed + policy.idleSeconds / 2 < policy.absoluteSeconds) {
        server->advanceClock(policy.idleSeconds / 2);
        elapsed += policy.idleSeconds / 2;
        ASSERT_TRUE(client->profile(&error)) << elapsed << ": " << error.toStdString();
    }
    // The remaining gap is at most half the idle time (50 in the example above), so idleness
    // cannot be what ends the session here. The clock lands exactly on the absolute end.
    server->advanceClock(policy.absoluteSeconds - elapsed);
    EXPECT_FALSE(client->profile(&error));
    EXPECT_FALSE(client->isSignedIn());
}

// One business call and the operator who makes it. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct CallCase {
    const char* name;
    const char* login;
    const char* service;
    QString params;
};

// This fixture stands apart from ServerdTest because its parameter is a pair of back end and call,
// not a back end alone.
class Calls : public testing::TestWithParam<std::tuple<Backend, CallCase>> {
protected:
    void SetUp() override {
        std::string skip;
        server = RunningServer::start(std::get<0>(GetParam()), &skip);
        // The skip reason is looked at before the pointer: a null server with a reason means the
        // back end is not available, while a null server without one is a failure.
        if (!skip.empty())
            GTEST_SKIP() << skip;
        ASSERT_TRUE(server);
    }
    std::unique_ptr<RunningServer> server;
};

TEST_P(Calls, AnswerExactlyWhatTheServiceAnswersInProcess) {
    const CallCase& call = std::get<1>(GetParam());
    const QString before = server->store().snapshot();
    auto client = server->signedIn(QString::fromLatin1(call.login));
    servertest::Reply remote;
    remote.code =
        client->call(QString::fromLatin1(call.service), call.params, remote.data, remote.error);
    // Taken before the in-process call, so that the comparison with the first snapshot shows the
    // remote call's effect alone.
    const QString afterRemote = server->store().snapshot();
    // The in-process call runs on the store as the remote call left it. A case added to kCalls
    // must therefore give the same answer twice in a row; a change that succeeds only once would
    // not match.
    const servertest::Reply local = server->store().call(
        QString::fromLatin1(call.login), QString::fromLatin1(call.service), call.params);
    EXPECT_EQ(remote.code, local.code);
    EXPECT_EQ(remote.data, local.data);
    EXPECT_EQ(remote.error, local.error);
    // Only refusals, which have negative codes, are held to leaving the store untouched; a call
    // that succeeds is not checked for that.
    if (remote.code < 0) {
        EXPECT_EQ(afterRemote, before) << "a refused call changed the store";
    }
}

// The cases state no expected answer, since the in-process reply is the measure for code, data and
// error text alike.
const CallCase kCalls[] = {
    {"List", "checker", "QZTOVRIN_PLUS_LIST", listParams(QStringLiteral("1,2"), true)},
    {"ListReviewOff", "maker", "QZTOVRIN_PLUS_LIST", listParams(QStringLiteral("2"), false)},
    {"View", "checker", "QZTOVRIN_PLUS_VIEW", viewParams(2, true)},
    {"FundCodes", "maker", "QZTOVRIN_PLUS_GetFundCode", QStringLiteral("<param ztbh=\"1\"/>")},
    {"BookNames", "maker", "GetZTMC_List_Trade", QStringLiteral("<param ZTBH=\"1,2\"/>")},
    {"UnseenReviewRefused", "checker", "QZTOVRIN_PLUS_VERIFY", reviewParams(2)},
    {"SelfReviewRefused", "maker", "QZTOVRIN_PLUS_VERIFY", reviewParams(3)},
    {"HiddenBookRefused", "maker", "QZTOVRIN_PLUS_LIST", listParams(QStringLiteral("3"), true)},
    {"UnknownServiceRefused", "maker", "QZTOVRIN_PLUS_DROP", reviewParams(1)},
    {"HostileParamsRefused", "maker", "QZTOVRIN_PLUS_LIST",
     QStringLiteral("<param FundID=\"1;DROP TABLE qz_audit\" Verify=\"1\"/>")},
};

std::string callName(const testing::TestParamInfo<std::tuple<Backend, CallCase>>& info) {
    return servertest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Combine pairs every back end with every case, which makes ten tests for each back end.
INSTANTIATE_TEST_SUITE_P(BothBackends, Calls,
                         testing::Combine(testing::ValuesIn(servertest::kBackends),
                                          testing::ValuesIn(kCalls)),
                         callName);

class Requests : public ServerdTest {};

TEST_P(Requests, AChangeThroughTheServerIsAuditedAsTheOperatorsOwn) {
    auto checker = server->signedIn(QStringLiteral("checker"));
    QString data;
    QString error;
    // Counted before the stamp is fetched, so the single new entry expected below also shows that
    // fetching the stamp adds none.
    const int before = server->store().auditCount();
    const QString stamp = server->store().pendingStamp(QStringLiteral("checker"), 2);
    ASSERT_EQ(checker->call("QZTOVRIN_PLUS_VERIFY", reviewParams(2, stamp), data, error), 0)
        << error.toStdString();
    EXPECT_EQ(server->store().auditCount(), before + 1);
    // The highest l_id is the newest entry, and the join turns its user number into the login,
    // which must be the one that signed in over HTTPS.
    const auto audit = server->store().database().connection().prepare(QStringLiteral(
        "SELECT u.vc_login, a.vc_action FROM qz_audit a JOIN qz_user u ON u.l_id = a.l_user"
        " ORDER BY a.l_id DESC LIMIT 1"));
    ASSERT_TRUE(audit->step());
    EXPECT_EQ(audit->text(0), QStringLiteral("checker"));
    EXPECT_EQ(audit->text(1), QStringLiteral("verify"));
}

TEST_P(Requests, WithoutASessionAreRefused) {
    const auto raw = rawClient(*server);
    const std::string body =
        qzprotocol::writeCall({"QZTOVRIN_PLUS_LIST", listParams("1", true)}).toStdString();
    // The body is a valid call, so only the token can be the reason for the refusal. The three
    // stand for no token at all, a plausible but unknown one, and one with characters that do not
    // belong in a token.
    for (const std::string& token :
         {std::string(), std::string("made-up-token"), std::string("not a token; DROP")}) {
        raw->set_bearer_token_auth(token);
        const auto result = raw->Post(qzprotocol::kCallPath, body, qzprotocol::kJsonType);
        EXPECT_EQ(result->status, 401) << token;
        EXPECT_EQ(errorOf(result), QStringLiteral("未登录或会话已过期，请重新登录"));
    }
}

TEST_P(Requests, MalformedBodiesAreRefusedWithTheirReason) {
    const auto raw = rawClient(*server);
    // Signing in first lets the bodies sent to the call path reach the body checks; without a
    // session they would be answered 401 instead of 400.
    raw->set_bearer_token_auth(rawSignIn(*raw, QStringLiteral("maker")));
    const struct {
        const char* path;
        std::string body;
        const char* reason;
    } cases[] = {
        {qzprotocol::kCallPath, "{\"service\": 7, \"params\": \"\"}",
         "请求缺少文本字段 \"service\""},
        {qzprotocol::kCallPath, "[1, 2]", "请求必须是一个 JSON 对象"},
        {qzprotocol::kCallPath, "{\"service\":\"QZ\\u0000X\",\"params\":\"\"}",
         "字段 \"service\" 含有控制字符"},
        {qzprotocol::kSessionPath,
         "{\"login\":\"" + std::string(65, 'a') + "\",\"password\":\"x\"}",
         "字段 \"login\" 过长（最多 64 个字符）"},
    };
    for (const auto& request : cases) {
        const auto result = raw->Post(request.path, request.body, qzprotocol::kJsonType);
        EXPECT_EQ(result->status, 400) << request.body;
        EXPECT_EQ(errorOf(result), QString::fromUtf8(request.reason));
    }
    // This case stands outside the table because only the start of its text is compared, not the
    // whole.
    const auto notJson = raw->Post(qzprotocol::kCallPath, "{\"service\":", qzprotocol::kJsonType);
    EXPECT_EQ(notJson->status, 400);
    EXPECT_TRUE(errorOf(notJson).startsWith(QStringLiteral("请求不是有效的 JSON")));
    const auto nowhere = raw->Get("/v1/nothing");
    EXPECT_EQ(nowhere->status, 404);
    EXPECT_EQ(errorOf(nowhere), QStringLiteral("没有这个地址"));
}

// Replaces the inherited SetUp, so the server is started once, already with the small limit.
class Limits : public ServerdTest {
protected:
    void SetUp() override {
        startWith([](qzserverd::ServerSettings& settings) { settings.maxRequestBytes = 4096; });
    }
};

TEST_P(Limits, ARequestOverTheSizeLimitIsRefusedUnread) {
    auto client = server->signedIn(QStringLiteral("maker"));
    const QString before = server->store().snapshot();
    QString data;
    QString error;
    // The 5000 filler characters alone exceed the 4096 bytes allowed, whatever the markup and the
    // JSON around them add.
    const QString big =
        QStringLiteral("<param FundID=\"1\" Verify=\"1\" x=\"%1\"/>").arg(QString(5000, u'x'));
    EXPECT_EQ(client->call("QZTOVRIN_PLUS_LIST", big, data, error), qzprotocol::kCallFailed);
    EXPECT_EQ(error, QStringLiteral("请求过大（最多 4096 字节）"));
    EXPECT_EQ(server->store().snapshot(), before);
    // The session and the connection carry on.
    EXPECT_EQ(client->call("QZTOVRIN_PLUS_LIST", listParams("1", true), data, error), 0)
        << error.toStdString();
}

// A parameterized suite runs only if it is instantiated, so a new fixture class needs an entry
// here as well.
INSTANTIATE_TEST_SUITE_P(BothBackends, SignIn, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());
INSTANTIATE_TEST_SUITE_P(BothBackends, Sessions, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());
INSTANTIATE_TEST_SUITE_P(BothBackends, Requests, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());
INSTANTIATE_TEST_SUITE_P(BothBackends, Limits, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());

} // namespace
} // namespace serverdtest
