#include "data/ParallelRanges.h"

#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <exception>
#include <semaphore>
#include <vector>

namespace ado::detail {

namespace {

// The ranges mostly wait on memory (a parsed document far larger than the caches), so helpers
// pay off up to several; the pool never runs more threads than its own maximum, the machine's
// core count, and only idle ones are taken. On a machine shared with other work, or to read
// with the calling thread alone, QZ_XML_READ_THREADS sets fewer.
int maximumHelpers() {
    constexpr int defaultThreads = 8;
    bool set = false;
    const int threads = qEnvironmentVariableIntValue("QZ_XML_READ_THREADS", &set);
    return std::clamp(set && threads > 0 ? threads : defaultThreads, 1, defaultThreads) - 1;
}

} // namespace

void forEachRange(int ranges, const std::function<RangeWork()>& makeWork) {
    std::vector<std::exception_ptr> faults(static_cast<size_t>(std::max(ranges, 0)));
    std::atomic<int> nextRange{0};
    auto takeRanges = [&] {
        RangeWork work;
        for (int range = nextRange++; range < ranges; range = nextRange++) {
            try {
                if (!work)
                    work = makeWork();
                work(range);
            } catch (...) {
                faults[size_t(range)] = std::current_exception();
            }
        }
    };

    std::counting_semaphore<> finished(0);
    int helpers = 0;
    const int wanted = std::min(maximumHelpers(), ranges - 1);
    while (helpers < wanted && QThreadPool::globalInstance()->tryStart([&] {
        takeRanges();
        finished.release();
    }))
        ++helpers;
    takeRanges();
    for (int helper = 0; helper < helpers; ++helper)
        finished.acquire();
    for (const std::exception_ptr& fault : faults) {
        if (fault)
            std::rethrow_exception(fault);
    }
}

} // namespace ado::detail
