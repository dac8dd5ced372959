/*
 * Runs GameClock without real time: the clock receives a ManualTimer, and each fire() on it stands
 * for one second. The clock's two callbacks write into the fixture, which counts ticks and
 * collects the colours that ran out of time. A test first calls makeClock, then startTurn, and
 * only then fires, because a timer that is not running ignores the call.
 */
#include <gtest/gtest.h>

#include "core/game_clock.h"

namespace kestrin {
namespace {

constexpr auto B = StoneColor::black;
constexpr auto W = StoneColor::white;

// A timer fired by the test; it records whether it is running.
class ManualTimer : public ClockTimer {
public:
    // The counter is a reference to the fixture's field, since the clock takes ownership of the
    // timer.
    explicit ManualTimer(int& starts) : _starts(starts) {}
    void start(std::function<void()> onFire) override {
        _onFire = std::move(onFire);
        ++_starts;
        running = true;
    }
    void stop() override { running = false; }
    // A stopped timer drops the call, so firing too often after a time-out or stopTurn does no
    // harm.
    void fire() {
        if (running) _onFire();
    }
    bool running = false;

private:
    std::function<void()> _onFire;
    int& _starts;
};

struct ClockFixture : ::testing::Test {
    // The raw pointer has to be taken before the timer is moved into the clock. It stays usable
    // only while that clock exists.
    void makeClock(int mainTime, int byoYomiSeconds, int periods) {
        auto timer = std::make_unique<ManualTimer>(starts);
        manual = timer.get();
        clock = std::make_unique<GameClock>(
            mainTime, byoYomiSeconds, periods, [this] { ++ticks; },
            [this](StoneColor c) { timeouts.push_back(c); }, std::move(timer));
    }
    void fire(int times) {
        for (int i = 0; i < times; ++i) manual->fire();
    }

    std::unique_ptr<GameClock> clock;
    ManualTimer* manual = nullptr;
    int starts = 0;
    int ticks = 0;
    std::vector<StoneColor> timeouts;
};

TEST_F(ClockFixture, NoMainTimeStartsInByoYomi) {
    makeClock(0, 30, 3);
    EXPECT_EQ(clock->stateFor(B).display(), "00:30 (BY 3)");
    EXPECT_EQ(clock->stateFor(W).display(), "00:30 (BY 3)");
    EXPECT_FALSE(manual->running) << "construction starts no timer";
}

// Nine seconds leave 00:01 and the tenth ends the game for White. Black's time stays at 00:10.
TEST_F(ClockFixture, MainTimeWithoutPeriodsRunsOutOnTheLastSecond) {
    makeClock(10, 0, 0);
    clock->startTurn(W);
    fire(9);
    EXPECT_TRUE(timeouts.empty());
    EXPECT_EQ(clock->stateFor(W).display(), "00:01");
    fire(1);
    EXPECT_EQ(timeouts, std::vector<StoneColor>{W});
    EXPECT_EQ(ticks, 10) << "onTick follows the time-out too";
    EXPECT_EQ(clock->stateFor(W).display(), "00:00");
    EXPECT_FALSE(manual->running);
    EXPECT_EQ(clock->stateFor(B).display(), "00:10");
}

// The 60th second opens a full period of 10 and is no time-out. Nine more leave one second, and
// the tenth uses up the only period.
TEST_F(ClockFixture, MainTimeFlowsIntoByoYomiAndThePeriodsRunOut) {
    makeClock(60, 10, 1);
    clock->startTurn(B);
    fire(60);
    EXPECT_EQ(clock->stateFor(B).display(), "00:10 (BY 1)");
    EXPECT_TRUE(timeouts.empty());
    fire(9);
    EXPECT_TRUE(timeouts.empty());
    fire(1);
    EXPECT_EQ(timeouts, std::vector<StoneColor>{B});
}

// Three periods of 5 seconds last 5 + 9 + 1 = 15 seconds in all. After 14, one second of the last
// period is left.
TEST_F(ClockFixture, EveryPeriodIsUsedBeforeTheTimeOut) {
    makeClock(0, 5, 3);
    clock->startTurn(B);
    fire(5);
    EXPECT_EQ(clock->stateFor(B).display(), "00:05 (BY 2)");
    fire(9);
    EXPECT_EQ(clock->stateFor(B).display(), "00:01 (BY 1)");
    fire(1);
    EXPECT_EQ(timeouts.size(), 1u);
}

// The first move leaves main time at 30 - 5 = 25. The timer keeps running, so 25 seconds finish
// the main time and 17 more leave 3 of the 20. The second move refills the period and keeps both
// periods.
TEST_F(ClockFixture, AMoveInByoYomiRestoresThePeriodButMainTimeIsNeverGivenBack) {
    makeClock(30, 20, 2);
    clock->startTurn(B);
    fire(5);
    clock->confirmMove(B);
    EXPECT_EQ(clock->stateFor(B).display(), "00:25");
    fire(25 + 17);
    EXPECT_EQ(clock->stateFor(B).display(), "00:03 (BY 2)");
    clock->confirmMove(B);
    EXPECT_EQ(clock->stateFor(B).display(), "00:20 (BY 2)");
}

TEST_F(ClockFixture, SwitchingTurnsKeepsTheOtherPlayersTime) {
    makeClock(100, 0, 0);
    clock->startTurn(B);
    fire(7);
    clock->stopTurn();
    fire(3);  // stopped: nothing counts
    clock->startTurn(W);
    fire(4);
    EXPECT_EQ(clock->stateFor(B).display(), "01:33");
    EXPECT_EQ(clock->stateFor(W).display(), "01:36");
    EXPECT_EQ(clock->activeColor(), W);
    // Each startTurn starts the timer once; the three calls fired in between changed neither
    // clock.
    EXPECT_EQ(starts, 2);
}

// Minutes do not roll over into hours: 5400 seconds show as 90:00. In byo-yomi the second value is
// shown, so 65 becomes 01:05.
TEST(PlayerClockStateTest, DisplayFormats) {
    EXPECT_EQ((PlayerClockState{5400, 0, 0, false}).display(), "90:00");
    EXPECT_EQ((PlayerClockState{0, 65, 3, true}).display(), "01:05 (BY 3)");
    EXPECT_EQ((PlayerClockState{9, 0, 0, false}).display(), "00:09");
}

}  // namespace
}  // namespace kestrin
