// The feeding timer: its period, its countdown, coins once per period and the feeding itself.

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "tests/home/home_fixture.hpp"

namespace home {
namespace {

using fixture::Frames;
using fixture::Press;
using fixture::RealHome;
using fixture::Shown;

// Checks the feeding timer in the real home scene: how long a period lasts, how the time left
// reads, and what happens when it runs out. The tests save the owned creatures and the last
// feeding, then start the scene, whose clock begins at the same moment the fixture counted back
// from. Time then moves either by running frames or by shifting the local clock alone. Once a
// period is over the feed button replaces the countdown and coins are handed out, with a saved
// flag to stop a second handout; pressing the button saves the growth and starts the next period.
std::vector<int> FirstN(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

struct IntervalCase {
    int owned;
    float interval;
    friend std::ostream& operator<<(std::ostream& o, const IntervalCase& c) {
        return o << c.owned << " owned";
    }
};

class FeedInterval : public RealHome, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(FeedInterval, GrowsWithTheOwnedCreatures) {
    Own(FirstN(GetParam().owned));
    // Ten seconds lies well inside the shortest period, so no feeding is due while the interval is
    // read.
    FedSecondsAgo(10);
    StartHome();
    EXPECT_EQ(feeder().feedInterval(), GetParam().interval);
}

// The values sit on both sides of each step: 2 and 3, 4 and 5, 7 and 8. Twenty shows that the
// period stops growing at three hours.
INSTANTIATE_TEST_SUITE_P(ByOwned, FeedInterval,
                         ::testing::Values(IntervalCase{1, 1800}, IntervalCase{2, 1800},
                                           IntervalCase{3, 3600}, IntervalCase{4, 3600},
                                           IntervalCase{5, 7200}, IntervalCase{7, 7200},
                                           IntervalCase{8, 10800}, IntervalCase{20, 10800}));

struct CountdownCase {
    int owned;
    double fedAgo;
    const char* text;
    friend std::ostream& operator<<(std::ostream& o, const CountdownCase& c) {
        return o << "\"" << c.text << "\"";
    }
};

class Countdown : public RealHome, public ::testing::WithParamInterface<CountdownCase> {};

// The time left is the period of the owned count less the seconds since the feeding: five owned
// and 1791 s ago leave 7200 - 1791 = 5409 s, read as 1h 30m 09s.
TEST_P(Countdown, ShowsHoursMinutesAndSecondsLeft) {
    Own(FirstN(GetParam().owned));
    FedSecondsAgo(GetParam().fedAgo);
    StartHome();
    Frames(engine(), 1);
    EXPECT_EQ(feeder().timerText->text, GetParam().text);
    EXPECT_TRUE(feeder().nextFeedText->activeInHierarchy());
    EXPECT_FALSE(Shown(engine(), "Feed"));
}

// A garden never fed (past the tutorial, no "FedTime") is due since the year 1: its first frame's
// countdown reads none left rather than a number cast out of range.
TEST(CountdownText, APeriodLongOverReadsNoneLeft) {
    EXPECT_EQ(FeedManager::CountdownText(-8), "00s");
    // About two thousand years in seconds, far below what a 32-bit int holds, so casting it
    // unchecked would be undefined.
    EXPECT_EQ(FeedManager::CountdownText(-6.4e10f), "00s");
}

// Minutes are left out when they are zero, even between hours and seconds: 3605 s reads 1h 05s.
// Minutes and seconds have two digits, hours do not. The pairs 59 and 60, and 3599 and 3600, pin
// where a unit appears.
INSTANTIATE_TEST_SUITE_P(
    Examples, Countdown,
    ::testing::Values(CountdownCase{1, 0, "30m 00s"}, CountdownCase{5, 7200 - 5409, "1h 30m 09s"},
                      CountdownCase{5, 7200 - 3605, "1h 05s"}, CountdownCase{1, 1800 - 59, "59s"},
                      CountdownCase{1, 1800 - 60, "01m 00s"},
                      CountdownCase{5, 7200 - 3600, "1h 00s"},
                      CountdownCase{5, 7200 - 3599, "59m 59s"},
                      CountdownCase{1, 1800 - 61, "01m 01s"}, CountdownCase{8, 1, "2h 59m 59s"}));

// The garden's other managers log lines of their own (the advertisement rating); a mend
// writes exactly one warning.
size_t Warnings(core::Engine& engine) {
    size_t n = 0;
    for (const auto& line : engine.log().Lines()) n += line.level == core::Log::Level::Warning;
    return n;
}

TEST_F(RealHome, ExactlyOnePeriodCountsAsElapsed) {
    Own({0});
    FedSecondsAgo(1800);
    StartHome();
    Frames(engine(), 1);
    EXPECT_TRUE(Shown(engine(), "Feed"));
    // The button and the countdown take turns: when one shows, the other is switched off.
    EXPECT_FALSE(feeder().nextFeedText->activeSelf());
}

TEST_F(RealHome, TheClockMovesTheCountdownOn) {
    Own({0});
    FedSecondsAgo(0);
    StartHome();
    // Shifts the local time alone, so half an hour passes without running its frames. With a
    // period of 1800 s, 1799 leaves one second.
    engine().clock().AdvanceLocalTime(1799);
    Frames(engine(), 2);
    EXPECT_EQ(feeder().timerText->text, "01s");
    engine().clock().AdvanceLocalTime(1);
    Frames(engine(), 2);
    EXPECT_TRUE(Shown(engine(), "Feed"));
    // One owned creature, one coin, handed out as the period ends while the scene is running.
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 1);
}

TEST_F(RealHome, AFeedingAheadOfTheClockRestartsTheCountdownWithoutCoins) {
    Own({0, 1});
    FedSecondsAgo(-3600);  // the clock was set back an hour since
    StartHome();
    Frames(engine(), 2);
    EXPECT_FALSE(Shown(engine(), "Feed"));
    // The full period of two creatures. Counted on from the saved future time it would read 1h 30m
    // 00s instead.
    EXPECT_EQ(feeder().timerText->text, "30m 00s");
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 0);
    EXPECT_TRUE(CreaturesWithCoins().empty());
    // stoull throws on text that is no number, so this also proves that the mended value is a tick
    // count again.
    uint64_t saved = std::stoull(store.GetString(keys::kFedTime));
    EXPECT_LE(saved, engine().clock().LocalTicks());
    EXPECT_EQ(Warnings(engine()), 1u);
}

TEST_F(RealHome, AFedTimeThatIsNoTickCountIsNeverFed) {
    Own({0});
    store.SetString(keys::kFedTime, "yesterday");
    StartHome();
    Frames(engine(), 2);
    EXPECT_TRUE(Shown(engine(), "Feed"));
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 1);
    // Two more frames have run since the start, so the mend is not repeated frame after frame.
    EXPECT_EQ(Warnings(engine()), 1u);
}

TEST_F(RealHome, AHugeFedTimeIsWarnedAboutInAShortLine) {
    Own({0});
    // Ten mebibytes of text. The warning must not quote the value whole.
    store.SetString(keys::kFedTime, std::string(10 << 20, 'x'));
    StartHome();
    Frames(engine(), 2);
    EXPECT_TRUE(Shown(engine(), "Feed"));
    // Asserted first, because the length check below would also pass on a log without the warning.
    ASSERT_EQ(Warnings(engine()), 1u);
    for (const core::Log::Line& line : engine().log().Lines())
        EXPECT_LT(line.text.size(), 200u) << line.text.substr(0, 200);
}

// The save is empty, so the scene starts at the beginning of the tutorial, where the feeder itself
// is disabled and not just its button hidden.
TEST_F(RealHome, BeforeTheFirstCatchThereIsNothingToFeed) {
    StartHome();
    Advance(3);
    EXPECT_FALSE(feeder().feedButton->activeSelf());
    EXPECT_FALSE(feeder().nextFeedText->activeSelf());
    EXPECT_FALSE(feeder().enabled());
}

TEST_F(RealHome, APeriodsCoinsAreHandedOutOnceAcrossARestart) {
    Own({0, 1, 2});
    store.SetInt(keys::Turtle(2), 1);
    // Three creatures have a period of 3600 s, so it is over by 400 s when the scene starts.
    FedSecondsAgo(4000);
    StartHome();
    Frames(engine(), 1);
    ASSERT_TRUE(Shown(engine(), "Feed"));
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 3);
    EXPECT_EQ(store.GetInt(keys::kTurtleToCollect), 1);
    // The saved mark that this period's coins are out. The restart below relies on it to leave the
    // counts alone.
    EXPECT_EQ(store.GetInt(keys::kSetupCoinToCollect), 1);
    EXPECT_EQ(CreaturesWithCoins(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TurtlesWithCoins(), std::vector<int>{2});

    TapWorld(CoinOn(manager().characters[1]->toCollect).position());
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 2);

    Restart();
    Frames(engine(), 2);
    EXPECT_TRUE(Shown(engine(), "Feed"));
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 2);
    // The save keeps a count and not who held the coins, so after creature 1's coin is taken the
    // remaining two go to the first two owned again.
    EXPECT_EQ(CreaturesWithCoins(), (std::vector<int>{0, 1}));
    EXPECT_EQ(TurtlesWithCoins(), std::vector<int>{2});
}

TEST_F(RealHome, FeedingDropsFoodLevelByLevelThenEveryoneEatsAndGrows) {
    Own({0, 1}, 4);
    store.SetInt(keys::Character(5), 9);  // owned; still counted when it is not in the garden
    FedSecondsAgo(4000);
    StartHome();
    Frames(engine(), 1);
    const std::string drop = run::fixture::SharedGameData().sounds.bounce->name;
    const std::string eat = run::fixture::SharedGameData().sounds.perfect->name;
    // Sounds before this position belong to the scene's start and are left out of the counts.
    size_t from = audio.played.size();
    ASSERT_TRUE(Press(engine(), "Feed"));
    // The time of the press itself, one step before the clock as Press leaves it. The times below
    // are measured from here.
    double pressed = engine().clock().time - app::kFixedStep;
    // Everything the feeding gives is saved at the press; the animation only shows it.
    EXPECT_EQ(store.GetInt(keys::kNarration), keys::narration::kFed);
    EXPECT_EQ(store.GetInt(keys::Character(0)), 5);
    EXPECT_EQ(store.GetInt(keys::Character(5)), 10);
    // Cleared by the feeding, so that the next period can hand out its coins.
    EXPECT_EQ(store.GetInt(keys::kSetupCoinToCollect), 0);
    EXPECT_FALSE(Shown(engine(), "Feed"));
    // Advances to a moment counted from the press rather than by a step, so that rounding to whole
    // frames does not add up over the waits.
    auto at = [&](double t) { Advance(pressed + t - engine().clock().time); };

    // One drop per level: 0.5, 1.3, 2.1 and 2.9 s after the press.
    const double drops[] = {0.5, 1.3, 2.1, 2.9};
    // Looks 0.02 s before and after each drop: the count must still be i at 0.48 s for the first,
    // and i + 1 at 0.52 s.
    for (int i = 0; i < 4; ++i) {
        at(drops[i] - 0.02);
        EXPECT_EQ(run::fixture::CountPlayed(audio, drop, from), i) << "drop " << i;
        at(drops[i] + 0.02);
        EXPECT_EQ(run::fixture::CountPlayed(audio, drop, from), i + 1) << "drop " << i;
    }
    // The save already has experience 5, which is level 3, but the creature in the garden grows
    // when it eats.
    EXPECT_EQ(manager().characters[0]->level, 2) << "grown before the creatures ate";
    at(3.7 + 0.02);
    // One sound for the whole meal, though two creatures eat.
    EXPECT_EQ(run::fixture::CountPlayed(audio, eat, from), 1);
    EXPECT_TRUE(manager().characters[0]->glowObj->activeSelf()) << "level 2 to 3";
    EXPECT_EQ(manager().characters[0]->level, 3);

    at(5.7 - 0.02);
    EXPECT_FALSE(feeder().nextFeedText->activeSelf());
    at(5.7 + 0.02);
    EXPECT_TRUE(feeder().nextFeedText->activeSelf());
    // 3600 - 5.72 leaves about 3594.3 s, and the part of a second counts as a whole one: 3595 s.
    EXPECT_EQ(feeder().timerText->text, "59m 55s") << "three owned: an hour from the press";
}

// Experience stops at the largest a save holds; a creature there stays at its level.
TEST_F(RealHome, AFeedingAtTheLargestExperienceKeepsIt) {
    store.SetInt(keys::Character(0), 2'147'483'647);
    // One below the largest, so this feeding brings it exactly there, while creature 0 has no room
    // left at all.
    store.SetInt(keys::Character(1), 2'147'483'646);
    FedSecondsAgo(4000);
    StartHome();
    Frames(engine(), 1);
    ASSERT_TRUE(Press(engine(), "Feed"));
    EXPECT_EQ(store.GetInt(keys::Character(0)), 2'147'483'647);
    EXPECT_EQ(store.GetInt(keys::Character(1)), 2'147'483'647);
    // Past the end of the animation at 5.7 s, so a second addition when the creatures eat would
    // show here.
    Advance(6);
    EXPECT_EQ(store.GetInt(keys::Character(0)), 2'147'483'647);
}

TEST_F(RealHome, FedCreaturesWalkToTheFoodOfTheirLevelOnceItHasLanded) {
    Own(FirstN(12), 3);
    FedSecondsAgo(20000);
    StartHome();
    Advance(4);  // spread over the levels, some resting, some climbing
    ASSERT_TRUE(Press(engine(), "Feed"));
    double pressed = engine().clock().time - app::kFixedStep;
    // The level each is on when the walk is sent.
    Advance(pressed + 0.5 - engine().clock().time);
    // Taken once, at the moment the walk is sent, because this decides which level's food a
    // creature goes to.
    std::vector<int> band;
    for (const auto& c : manager().characters) band.push_back(Garden::Band(c->groundLevel));
    int checked = 0;
    for (int level = 0; level < Garden::kLevels; ++level) {
        // The walk is sent 0.5 s after the press, then waits for its level's food.
        Advance(pressed + 0.5 + Garden::kFeedDelay[level] + 0.01 - engine().clock().time);
        for (size_t i = 0; i < band.size(); ++i) {
            if (band[i] != level) continue;
            EXPECT_FLOAT_EQ(manager().characters[i]->xPos(), Garden::kFeedX[level])
                << "creature " << i << " on level " << level;
            ++checked;
        }
    }
    // A creature whose band matched none of the levels would be skipped by the loops without
    // failing; the total rules that out.
    EXPECT_EQ(checked, 12);
}

}  // namespace
}  // namespace home
