// The counter of live slots under the record set's row order and the host's variant list:
// after any mix of appends and deaths, the live slots before every slot and the slot of every
// rank agree with a plain list of flags.

#include "data/LiveSlotCounter.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Checks every slot and every rank of `counter` against `live`.
void expectSameAs(const ado::LiveSlotCounter& counter, const std::vector<bool>& live) {
    ASSERT_EQ(counter.slotCount(), int(live.size()));
    int before = 0;
    for (int slot = 0; slot <= int(live.size()); ++slot) {
        ASSERT_EQ(counter.liveBefore(slot), before) << "slot " << slot;
        if (slot < int(live.size()) && live[size_t(slot)]) {
            ASSERT_EQ(counter.liveSlotAt(before), slot) << "rank " << before;
            ++before;
        }
    }
}

TEST(LiveSlotCounter, AgreesWithFlagsAfterAppendsAndDeathsInAnyOrder) {
    for (const int start : {0, 1, 2, 7, 64, 1000}) {
        std::mt19937 random(unsigned(start) + 1);
        ado::LiveSlotCounter counter;
        counter.assignLive(start);
        std::vector<bool> live(size_t(start), true);
        expectSameAs(counter, live);
        for (int step = 0; step < 300; ++step) {
            std::vector<int> living;
            for (size_t slot = 0; slot < live.size(); ++slot) {
                if (live[slot])
                    living.push_back(int(slot));
            }
            if (living.empty() || random() % 3 == 0) {
                counter.appendLive();
                live.push_back(true);
            } else {
                const int slot = living[random() % living.size()];
                counter.kill(slot);
                live[size_t(slot)] = false;
            }
            expectSameAs(counter, live);
        }
    }
}

TEST(LiveSlotCounter, GrowsFromNothingAndEmptiesAgain) {
    ado::LiveSlotCounter counter;
    std::vector<bool> live;
    for (int slot = 0; slot < 33; ++slot) {
        counter.appendLive();
        live.push_back(true);
    }
    expectSameAs(counter, live);
    for (int slot = 32; slot >= 0; slot -= 2) {
        counter.kill(slot);
        live[size_t(slot)] = false;
    }
    expectSameAs(counter, live);
    counter.clear();
    EXPECT_EQ(counter.slotCount(), 0);
    EXPECT_EQ(counter.liveBefore(0), 0);
}

} // namespace
