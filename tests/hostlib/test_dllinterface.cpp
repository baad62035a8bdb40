// Business methods, operator, rights and library procedures reach the installed host; without
// one every call fails or answers its documented fall-back.

#include "Dllinterface.h"
#include "FakeHost.h"
#include "HostServices.h"
#include "Qzdateutils.h"

#include <gtest/gtest.h>

namespace {

// Checks the procedures that pass a call on to the installed host, first with a fake host that
// gives queued answers, then with none. The library registry is tested through this function: its
// address is stored under a library and a procedure name, looked up again and called. The date
// text conversion is checked at the end.
int answerFortyTwo() {
    return 42;
}

} // namespace

TEST(Dllinterface, BusinessMethodReachesTheHostInBothTextForms) {
    qztest::FakeHost host;
    // Answers are queued under the method name and hold the return code, the data and the error
    // text.
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_GetFundCode"),
                     {0, QStringLiteral("<xml>甲</xml>"), {}});
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_DEL"), {-1, {}, QStringLiteral("已复核")});

    std::string data;
    std::string error;
    EXPECT_EQ(qz::BussinessMethod(std::string("QZTOVRIN_PLUS_GetFundCode"),
                                  std::string("<Param ztbh=\"3\" />"), data, error),
              0);
    EXPECT_EQ(data, "<xml>甲</xml>");

    // Starts with old content to show that a failed call empties the data and does not leave the
    // previous answer standing.
    QString wideData = QStringLiteral("stale");
    QString wideError;
    EXPECT_EQ(qz::BussinessMethod(QStringLiteral("QZTOVRIN_PLUS_DEL"), QStringLiteral("<Params/>"),
                                  wideData, wideError),
              -1);
    EXPECT_TRUE(wideData.isEmpty());
    EXPECT_EQ(wideError, QStringLiteral("已复核"));

    ASSERT_EQ(host.calls().size(), 2);
    EXPECT_EQ(host.calls().at(0).params, QStringLiteral("<Param ztbh=\"3\" />"));
}

TEST(Dllinterface, WithoutAHostCallsFailOrAnswerNothing) {
    // Installing an empty set of services takes the host away.
    qz::InstallHostServices({});
    QString data;
    QString error;
    // The failure is a negative code with a text to show; the two queries after it answer 0, which
    // means no user and no rights.
    EXPECT_LT(qz::BussinessMethod(QStringLiteral("QZTOVRIN_PLUS_LIST"), {}, data, error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(qz::CurrentUserID(), 0);
    EXPECT_EQ(qz::GetFormGrantFunc(nullptr), 0);
}

TEST(Dllinterface, RegisteredProceduresAnswerByLibraryAndName) {
    qz::RegisterLibProc(QStringLiteral("qzCommon.dll"), QStringLiteral("Answer"),
                        reinterpret_cast<void*>(&answerFortyTwo));
    // The library name is matched without regard to case, as Windows treats file names, but the
    // procedure name exactly: "answer" is not found below.
    void* found = qz::GetLibProcAddress(QStringLiteral("QZCOMMON.DLL"), QStringLiteral("Answer"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(found)(), 42);
    EXPECT_EQ(qz::GetLibProcAddress(QStringLiteral("qzCommon.dll"), QStringLiteral("answer")),
              nullptr);
    EXPECT_EQ(qz::GetLibProcAddress(QStringLiteral("qzNothing.dll"), QStringLiteral("Answer")),
              nullptr);
    // Registering a null pointer removes the entry, which also keeps it from reaching later tests.
    qz::RegisterLibProc(QStringLiteral("qzCommon.dll"), QStringLiteral("Answer"), nullptr);
    EXPECT_EQ(qz::GetLibProcAddress(QStringLiteral("qzCommon.dll"), QStringLiteral("Answer")),
              nullptr);
}

TEST(Dateutils, DatesTravelAsYearMonthDay) {
    // The added 0.75 is 18:00 on that day; the time part is dropped and not rounded up to March 1.
    EXPECT_EQ(qz::qzDateToStr(vcl::toDateTime(QDate(2024, 2, 29)) + 0.75),
              QStringLiteral("2024-02-29"));
    // Day 0 of this date count is 1899-12-30, so zero is still a date; only a value that is no
    // number gives empty text.
    EXPECT_EQ(qz::qzDateToStr(0), QStringLiteral("1899-12-30"));
    EXPECT_TRUE(qz::qzDateToStr(std::nan("")).isEmpty());
}
