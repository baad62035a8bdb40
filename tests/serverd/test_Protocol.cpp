// The protocol's readers of what the other end sends: integers that JSON cannot hold exactly
// are refused (a huge number once made the conversion undefined), and bearer headers are
// taken only in their one shape.

#include "ParamName.h"
#include "protocol/Protocol.h"

#include <gtest/gtest.h>

namespace {

struct AnswerCase {
    std::string name;
    QByteArray body;
    bool accepted;
};

class SignInAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(SignInAnswer, IsReadOnlyWithWholeNumbersInRange) {
    QString error;
    const auto answer = qzprotocol::readSignInAnswer(GetParam().body, &error);
    EXPECT_EQ(answer.has_value(), GetParam().accepted) << error.toStdString();
    if (!GetParam().accepted) {
        EXPECT_FALSE(error.isEmpty());
    }
}

QByteArray answerWith(const QByteArray& expiresAt) {
    return "{\"token\":\"abc\",\"operator\":{\"id\":2,\"login\":\"lisi\",\"name\":\"x\"},"
           "\"idleSeconds\":1800,\"expiresAt\":" +
           expiresAt + "}";
}

const AnswerCase kAnswers[] = {
    {"Plain", answerWith("1798145290"), true},
    {"LargestExact", answerWith("9007199254740992"), true},
    {"PastExact", answerWith("9007199254740994"), false},
    {"FarOutOfRange", answerWith("1798145299999999999999999999999999999990"), false},
    {"Fraction", answerWith("1.5"), false},
    {"Text", answerWith("\"1798145290\""), false},
};

INSTANTIATE_TEST_SUITE_P(Bodies, SignInAnswer, testing::ValuesIn(kAnswers), qztest::ParamName());

TEST(Bearer, IsTakenOnlyAsBearerAndBase64url) {
    EXPECT_EQ(qzprotocol::readBearer("Bearer abc-_XYZ09"), QStringLiteral("abc-_XYZ09"));
    for (const char* header : {"", "Bearer ", "bearer abc", "Basic abc", "Bearer a b",
                               "Bearer abc=", "Bearer ab\xc3\xa9"})
        EXPECT_FALSE(qzprotocol::readBearer(header)) << header;
    EXPECT_FALSE(qzprotocol::readBearer("Bearer " + std::string(129, 'a')));
}

} // namespace
