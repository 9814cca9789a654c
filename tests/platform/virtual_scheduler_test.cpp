#include "support/virtual_scheduler.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

using k45::test::VirtualScheduler;

TEST(VirtualScheduler, TimersFireInOrderAndRestartWhenEnabled) {
    VirtualScheduler s;
    std::vector<std::pair<char, std::int64_t>> log;
    auto a = s.createTimer();
    auto b = s.createTimer();
    a->setInterval(50);
    a->setHandler([&] { log.push_back({'a', s.nowMs()}); });
    b->setInterval(120);
    b->setHandler([&] { log.push_back({'b', s.nowMs()}); b->setEnabled(false); });
    a->setEnabled(true);
    b->setEnabled(true);
    s.advance(150);
    std::vector<std::pair<char, std::int64_t>> want{{'a', 50}, {'a', 100}, {'b', 120}, {'a', 150}};
    EXPECT_EQ(log, want);
    a->setEnabled(false);
    a->setEnabled(true);  // restarts the countdown from 150
    log.clear();
    s.advance(60);
    EXPECT_EQ(log, (std::vector<std::pair<char, std::int64_t>>{{'a', 200}}));
}

TEST(VirtualScheduler, WaitWithAndWithoutDispatch) {
    VirtualScheduler s;
    int fired = 0;
    s.callAt(100, [&] { ++fired; });
    s.wait(200, false);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.nowMs(), 200);
    s.processEvents();
    EXPECT_EQ(fired, 1);
    s.callAt(250, [&] { ++fired; });
    s.wait(100, true);
    EXPECT_EQ(fired, 2);
}

// A piece of work that says whether it waits with nothing to wake it.
struct Planted : k45::WakeWatched {
    std::string lost;
    std::string LostWakeUp() const override { return lost; }
};

// The check the dialogue tests lean on: a wait that nothing will wake fails the test, whether it
// came about in an event or in what the test did itself, and is told once, with its time.
TEST(VirtualScheduler, AWaitWithNothingToWakeItFailsTheTestOnce) {
    VirtualScheduler s;
    Planted sound, stranded;
    s.Watch(&sound);
    s.Watch(&stranded);
    s.callAt(40, [&] { stranded.lost = "a request waits with nothing to wake it"; });
    EXPECT_NONFATAL_FAILURE(s.advance(100), "at 40 ms: a request waits with nothing to wake it");
    s.advance(100);  // told already
    Planted direct;
    s.Watch(&direct);
    direct.lost = "left waiting by the test";
    EXPECT_NONFATAL_FAILURE(s.advance(1), "left waiting by the test");
    direct.lost.clear();
    // Work that is gone is not asked again.
    Planted gone;
    s.Watch(&gone);
    s.Unwatch(&gone);
    gone.lost = "asked after it went";
    s.advance(100);
    for (Planted* p : {&sound, &stranded, &direct}) s.Unwatch(p);
}
