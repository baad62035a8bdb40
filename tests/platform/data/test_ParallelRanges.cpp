// forEachRange and its switch: every range is done once whatever the number of threads taking
// part; QZ_XML_READ_THREADS bounds that number (1: the calling thread alone, as a host on a busy
// machine may want); the fault of the lowest range is the one reported.

#include "ParamName.h"
#include "data/ParallelRanges.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using ado::detail::forEachRange;
using ado::detail::RangeWork;

/// Sets QZ_XML_READ_THREADS (unset for null) while it lives.
class ReadThreadsSetting {
public:
    explicit ReadThreadsSetting(const char* value) {
        if (value)
            qputenv("QZ_XML_READ_THREADS", QByteArray(value));
        else
            qunsetenv("QZ_XML_READ_THREADS");
    }
    ~ReadThreadsSetting() { qunsetenv("QZ_XML_READ_THREADS"); }
    ReadThreadsSetting(const ReadThreadsSetting&) = delete;
    ReadThreadsSetting& operator=(const ReadThreadsSetting&) = delete;
};

struct SettingCase {
    std::string name;
    const char* value;  // QZ_XML_READ_THREADS; null: unset
    size_t mostThreads; // taking part, the calling thread included
};

class ReadThreads : public testing::TestWithParam<SettingCase> {};

TEST_P(ReadThreads, BoundTheThreadsAndDoEveryRangeOnce) {
    const ReadThreadsSetting setting(GetParam().value);
    constexpr int ranges = 200;
    std::vector<std::atomic<int>> done(ranges);
    std::mutex guard;
    std::set<std::thread::id> threads;
    int works = 0; // made once per taking-part thread
    forEachRange(ranges, [&]() -> RangeWork {
        {
            const std::lock_guard lock(guard);
            threads.insert(std::this_thread::get_id());
            ++works;
        }
        return [&](int range) {
            ++done[size_t(range)];
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // gives helpers a turn
        };
    });
    for (int range = 0; range < ranges; ++range)
        EXPECT_EQ(done[size_t(range)], 1) << "range " << range;
    EXPECT_LE(threads.size(), GetParam().mostThreads);
    EXPECT_EQ(size_t(works), threads.size());
    if (GetParam().mostThreads == 1) {
        EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReadThreads,
    testing::Values(SettingCase{"Unset", nullptr, 8}, SettingCase{"CallingThreadAlone", "1", 1},
                    SettingCase{"Three", "3", 3}, SettingCase{"MoreThanEightIsEight", "64", 8},
                    SettingCase{"ZeroIsUnset", "0", 8}, SettingCase{"NoNumberIsUnset", "many", 8}),
    qztest::ParamName());

TEST(ReadThreads, ReportTheFaultOfTheLowestRange) {
    for (const char* value : {"1", "8"}) {
        const ReadThreadsSetting setting(value);
        std::atomic<int> done{0};
        try {
            forEachRange(50, [&]() -> RangeWork {
                return [&](int range) {
                    ++done;
                    if (range == 31 || range == 7 || range == 40)
                        throw std::runtime_error("range " + std::to_string(range));
                };
            });
            FAIL() << "no fault reported";
        } catch (const std::runtime_error& fault) {
            EXPECT_STREQ(fault.what(), "range 7") << value << " threads";
        }
        EXPECT_EQ(done, 50) << "every range is still done";
    }
}

} // namespace
