// The wait after failed sign-ins: how it grows with the count, per login and per address, and
// what clears or forgets a count. Reckoned on a clock the test gives, never on the wall clock.

#include "LoginThrottle.h"
#include "ParamName.h"
#include "ServerdFixture.h"
#include "schema/SessionTables.h"

namespace serverdtest {
namespace {

using qzserverd::FailureKind;
using qzserverd::LoginThrottle;

// One row of the table: how many seconds of waiting a given count of failures of one kind costs.
struct DelayCase {
    std::string name;
    FailureKind kind;
    int failures;
    qint64 seconds;
};

class Delay : public testing::TestWithParam<DelayCase> {};

TEST_P(Delay, GrowsAfterTheFreeAttemptsUpToTheCap) {
    EXPECT_EQ(LoginThrottle::delaySeconds(GetParam().kind, GetParam().failures),
              GetParam().seconds);
}

// After the free attempts, 3 per login and 10 per address, the wait starts at 1 second and
// doubles. The 13th login failure is the 10th paid one: 2^9 = 512. The 14th would give 1024 and is
// cut to 900. A million failures checks that the doubling does not overflow on the way to the cap.
const DelayCase kDelays[] = {
    {"LoginNone", FailureKind::Login, 0, 0},
    {"LoginLastFree", FailureKind::Login, 3, 0},
    {"LoginFirstPaid", FailureKind::Login, 4, 1},
    {"LoginSecondPaid", FailureKind::Login, 5, 2},
    {"LoginTenthPaid", FailureKind::Login, 13, 512},
    {"LoginCapped", FailureKind::Login, 14, 900},
    {"LoginFarPastTheCap", FailureKind::Login, 1'000'000, 900},
    {"AddressLastFree", FailureKind::Address, 10, 0},
    {"AddressFirstPaid", FailureKind::Address, 11, 1},
    {"AddressThirdPaid", FailureKind::Address, 13, 4},
};

INSTANTIATE_TEST_SUITE_P(Counts, Delay, testing::ValuesIn(kDelays), qztest::ParamName());

class Throttle : public servertest::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tables must exist before the throttle works on them.
        qzserver::schema::migrateSessionTables(store->database().connection());
        throttle = std::make_unique<LoginThrottle>(store->database().connection());
    }
    // All the failures fall at the same moment; time moves only when a test changes now.
    void fail(const QString& login, const QString& address, int times) {
        for (int i = 0; i < times; ++i)
            throttle->recordFailure(login, address, now);
    }
    std::unique_ptr<LoginThrottle> throttle;
    qint64 now = kStartTime;
};

TEST_P(Throttle, CountsPerLoginWhateverTheAddress) {
    fail("maker", "10.0.0.1", 2);
    fail("maker", "10.0.0.2", 2);
    EXPECT_EQ(throttle->waitSeconds("maker", "10.0.0.3", now), 1);
    EXPECT_EQ(throttle->waitSeconds("checker", "10.0.0.1", now), 0);
    now += 1;
    EXPECT_EQ(throttle->waitSeconds("maker", "10.0.0.3", now), 0);
}

// 10 + 2 = 12 failures make the second paid one, so 2 seconds. Each login is used once, which
// keeps the login counts out of the result.
TEST_P(Throttle, CountsPerAddressWhateverTheLogin) {
    for (int i = 0; i < LoginThrottle::kFreeAddressFailures + 2; ++i)
        fail(QStringLiteral("guess%1").arg(i), "10.0.0.9", 1);
    EXPECT_EQ(throttle->waitSeconds("maker", "10.0.0.9", now), 2);
    EXPECT_EQ(throttle->waitSeconds("maker", "10.0.0.8", now), 0);
}

TEST_P(Throttle, ASuccessClearsTheLoginsCountAndTimeForgetsIt) {
    // The waits are asked from addresses other than the failing one, so only the login's count can
    // show.
    fail("maker", "10.0.0.1", 5);
    EXPECT_EQ(throttle->waitSeconds("maker", "10.0.0.2", now), 2);
    throttle->recordSuccess("maker");
    EXPECT_EQ(throttle->waitSeconds("maker", "10.0.0.2", now), 0);

    fail("checker", "10.0.0.1", 20);
    EXPECT_EQ(throttle->waitSeconds("checker", "10.0.0.2", now), 900);
    now += LoginThrottle::kForgetSeconds;
    EXPECT_EQ(throttle->waitSeconds("checker", "10.0.0.2", now), 0);
    // With the old count of 20 still there, this failure would be the 21st and cost 900 seconds.
    // As the first of a new count it is free.
    fail("checker", "10.0.0.2", 1);
    EXPECT_EQ(throttle->waitSeconds("checker", "10.0.0.3", now), 0) << "counting starts afresh";
}

INSTANTIATE_TEST_SUITE_P(BothBackends, Throttle, testing::ValuesIn(servertest::kBackends),
                         servertest::BackendName());

} // namespace
} // namespace serverdtest
