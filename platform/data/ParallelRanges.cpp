#include "data/ParallelRanges.h"

#include <QThread>
#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <exception>
#include <semaphore>
#include <vector>

namespace ado::detail {

namespace {

// Qt's pool hands a task to a thread under its own futex-based lock, which ThreadSanitizer
// cannot see in a Qt not built with it: a task would seem to read the caller's state unordered.
// A release by the caller before each hand-over and an acquire first thing in the task say the
// same order in a way the sanitizer sees; outside it they cost one atomic operation per helper.
std::atomic<unsigned> handOvers{0};

// The ranges mostly wait on memory (a parsed document far larger than the caches), so helpers
// pay off up to several; never more threads take part than the process has cores (on one core
// a helper would only take turns with the calling thread), the pool never runs more than its
// own maximum, and only idle ones are taken. On a machine shared with other work, or to read
// with the calling thread alone, QZ_XML_READ_THREADS sets fewer.
int maximumHelpers() {
    constexpr int defaultThreads = 8;
    bool set = false;
    const int threads = qEnvironmentVariableIntValue("QZ_XML_READ_THREADS", &set);
    const int wanted = std::clamp(set && threads > 0 ? threads : defaultThreads, 1, defaultThreads);
    return std::min(wanted, std::max(1, QThread::idealThreadCount())) - 1;
}

} // namespace

int rangeThreadsAtMost() {
    return maximumHelpers() + 1;
}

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
    while (helpers < wanted) {
        handOvers.fetch_add(1, std::memory_order_release);
        if (!QThreadPool::globalInstance()->tryStart([&] {
                handOvers.load(std::memory_order_acquire);
                takeRanges();
                finished.release();
            }))
            break;
        ++helpers;
    }
    takeRanges();
    for (int helper = 0; helper < helpers; ++helper)
        finished.acquire();
    for (const std::exception_ptr& fault : faults) {
        if (fault)
            std::rethrow_exception(fault);
    }
}

} // namespace ado::detail
