// The headless script read in-process: number ranges, line ends, unreadable input, and the
// between-frames checks that let a signal or a frame budget end a long command.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <utility>
#include <vector>

#include "app/script.hpp"
#include "core/progress_store.hpp"
#include "tests/run/run_fixture.hpp"

namespace {

class ScriptTest : public ::testing::Test {
  protected:
    ScriptTest() : game(store, audio, 3, run::fixture::SharedGameData()) {
        game.Start(app::kRunScene);
    }
    app::ScriptResult Run(std::istream& in) {
        out.str("");
        err.str("");
        return app::RunScript(in, out, err, game, hooks);
    }
    app::ScriptResult Run(const std::string& text) {
        std::istringstream in(text);
        return Run(in);
    }
    uint64_t Frames() { return game.engine().clock().frameCount; }

    core::MemoryStore store;
    core::NullAudioBackend audio;
    app::Game game;
    app::ScriptHooks hooks;
    std::ostringstream out, err;
};

struct Rejected {
    std::string line;
    std::string says;
};

class ScriptRangeTest : public ScriptTest, public ::testing::WithParamInterface<Rejected> {};

// Each would once run for ever, run nothing, or convert out of range; now it stops the script
// at its line and nothing of it runs.
TEST_P(ScriptRangeTest, AnOutOfRangeNumberStopsTheScriptAtItsLine) {
    uint64_t before = Frames();
    auto r = Run("frames 1\n" + GetParam().line + "\nframes 1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("script line 2: "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(GetParam().says), std::string::npos) << r.error;
    EXPECT_EQ(Frames(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptRangeTest,
    ::testing::Values(Rejected{"frames 10000001", "0 to 10000000"},
                      Rejected{"frames 99999999999999999999999", "0 to 10000000"},
                      Rejected{"wait 1e300", "0 to 100000"}, Rejected{"wait 1.5e17", "0 to 100000"},
                      Rejected{"wait 100000.5", "0 to 100000"}, Rejected{"wait nan", "seconds"},
                      Rejected{"wait inf", "seconds"}, Rejected{"clock 1e300", "100 years"},
                      Rejected{"clock 3155760001", "100 years"}, Rejected{"clock -1", "100 years"},
                      Rejected{"clock nan", "100 years"}, Rejected{"tap nan 10", "X Y"},
                      Rejected{"tap 10 -inf", "X Y"}, Rejected{"dump now", "dump takes nothing"},
                      Rejected{"quit now", "quit takes nothing"}, Rejected{"press", "one control"},
                      Rejected{"focus sideways", "in or out"}, Rejected{"jump", "unknown command"},
                      Rejected{"frames 5 6", "frames takes one whole number"},
                      Rejected{"wait 1 2", "wait takes a number"},
                      Rejected{"tap 1 2 3", "tap takes nothing or"},
                      Rejected{"clock 1 2", "clock takes a number"}));

struct Spelling {
    std::string number;
    bool accepted;
};

class ScriptNumberTest : public ScriptTest, public ::testing::WithParamInterface<Spelling> {};

// Numbers are read the same way on every standard library: decimal, with a fraction and an
// exponent, and nothing else.
TEST_P(ScriptNumberTest, NumbersAreDecimalOnly) {
    hooks.frameBudget = 1;
    auto r = Run("wait " + GetParam().number + "\n");
    EXPECT_EQ(r.exitCode, GetParam().accepted ? 0 : 2) << GetParam().number << ": " << r.error;
}

INSTANTIATE_TEST_SUITE_P(Spellings, ScriptNumberTest,
                         ::testing::Values(Spelling{"2", true}, Spelling{"0.5", true},
                                           Spelling{".5", true}, Spelling{"5.", true},
                                           Spelling{"1e3", true}, Spelling{"1E+2", true},
                                           Spelling{"25e-1", true}, Spelling{"-0", true},
                                           Spelling{"+1", false}, Spelling{"0x10", false},
                                           Spelling{"1e", false}, Spelling{".", false},
                                           Spelling{"-", false}, Spelling{"1,5", false},
                                           Spelling{"1e400", false}, Spelling{"2s", false}));

struct FramesCase {
    const char* line;
    uint64_t frames;
};

class ScriptFramesTest : public ScriptTest, public ::testing::WithParamInterface<FramesCase> {};

// Waits are rounded to whole frames of 1/60 s; a tap runs its own frame.
TEST_P(ScriptFramesTest, RunsTheFramesItsTimeRoundsTo) {
    uint64_t before = Frames();
    auto r = Run(std::string(GetParam().line) + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(Frames() - before, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScriptFramesTest,
                         ::testing::Values(FramesCase{"wait 0.01", 1}, FramesCase{"wait 0", 0},
                                           FramesCase{"wait 0.008", 0}, FramesCase{"wait 1", 60},
                                           FramesCase{"wait 0.5", 30}, FramesCase{"frames 0", 0},
                                           FramesCase{"frames 7", 7}, FramesCase{"tap", 1},
                                           FramesCase{"tap 540 960", 1}, FramesCase{"tap 0 0", 1}));

// A bare tap lands at the screen's centre, one with X Y where it says; the run being recorded
// keeps a tap at whole pixels, so its replay lands it on the same spot.
TEST_F(ScriptTest, ATapLandsAtTheCentreOrWhereItSays) {
    ASSERT_EQ(Run("tap\n").exitCode, 0);
    EXPECT_FLOAT_EQ(game.engine().input().tapPosition.x, 270);
    EXPECT_FLOAT_EQ(game.engine().input().tapPosition.y, 480);
    ASSERT_EQ(Run("tap 12 34.5\n").exitCode, 0);
    EXPECT_FLOAT_EQ(game.engine().input().tapPosition.x, 12);
    EXPECT_FLOAT_EQ(game.engine().input().tapPosition.y, 35);
}

// The screen is 540 wide and 960 high: X is bounded by the width, Y by the height.
TEST_F(ScriptTest, TapBoundsAreTheWidthThenTheHeight) {
    for (const char* outside : {"tap 541 10", "tap 10 961", "tap 960 10", "tap -1 10"}) {
        auto r = Run(std::string(outside) + "\n");
        EXPECT_EQ(r.exitCode, 2) << outside;
        EXPECT_NE(r.error.find("540 x 960"), std::string::npos) << outside << ": " << r.error;
    }
    EXPECT_EQ(Run("tap 540 900\n").exitCode, 0);
    EXPECT_EQ(Run("tap 10 960\n").exitCode, 0);
}

TEST_F(ScriptTest, TheLargestNumbersAreAccepted) {
    hooks.frameBudget = 5;  // the frames themselves are not the point
    EXPECT_EQ(Run("clock 3155760000\nframes 10000000\n").exitCode, 0) << err.str();
    EXPECT_EQ(Run("wait 100000\n").exitCode, 0) << err.str();
}

TEST_F(ScriptTest, TheClockStopsAtTheLastDayOfTheYear9999) {
    std::string script;
    for (int i = 0; i < 100; ++i) script += "clock 3155760000\n";
    auto r = Run(script);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("year 9999"), std::string::npos) << r.error;
    EXPECT_LE(game.engine().clock().LocalTicks(), app::kMaxLocalTicks);
    // Seventy-odd centuries to go from now: the moves before the refused one all happened.
    EXPECT_GT(game.engine().clock().LocalTicks(),
              app::kMaxLocalTicks - 3'155'760'000ULL * 10'000'000);
}

TEST_F(ScriptTest, CrAndCrLfEndLinesAsLfDoes) {
    uint64_t before = Frames();
    auto r = Run("frames 1\rframes 2\r\nframes 3\n\r\n\rframes 4");
    EXPECT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(Frames(), before + 10);
    // A CRLF is one line end: the line after two of them is line 3.
    r = Run("frames 1\r\nframes 1\r\nfly\r\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("script line 3: "), std::string::npos) << r.error;
}

// Hands out `good` and then fails the way a disk that stops answering does.
class FailingBuffer : public std::streambuf {
  public:
    explicit FailingBuffer(std::string good) : good_(std::move(good)) {
        setg(good_.data(), good_.data(), good_.data() + good_.size());
    }

  protected:
    int_type underflow() override { throw std::ios_base::failure("the disk went away"); }

  private:
    std::string good_;
};

TEST_F(ScriptTest, AReadErrorMidwayIsAnErrorNotTheEnd) {
    FailingBuffer buffer("frames 2\ndump\n");
    std::istream in(&buffer);
    uint64_t before = Frames();
    auto r = Run(in);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.error.find("could not be read after line 2"), std::string::npos) << r.error;
    EXPECT_EQ(Frames(), before + 2);
}

TEST_F(ScriptTest, AStopRequestEndsALongWaitBetweenFrames) {
    int asked = 0;
    hooks.stopRequested = [&] { return ++asked > 30; };
    uint64_t before = Frames();
    auto r = Run("wait 100000\ndump\n");
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(Frames(), before + 30);
    EXPECT_TRUE(out.str().empty()) << "nothing after the stop runs";
}

TEST_F(ScriptTest, AFrameBudgetEndsTheScriptAsItsEndWould) {
    hooks.frameBudget = 12;
    uint64_t before = Frames();
    auto r = Run("frames 10\ntap\nwait 60\ndump\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(Frames(), before + 12);
    EXPECT_TRUE(out.str().empty());
}

// The browser plays a script one animation frame at a time: each step ends with exactly one
// frame, the commands before it run in the same step, and the tap goes with its own frame.
TEST_F(ScriptTest, AStepwiseRunPlaysOneFrameAStep) {
    std::vector<bool> taps;
    hooks.runFrame = [&](const core::PlatformInput& input) {
        taps.push_back(input.tapBegan);
        game.Frame(input);
        return true;
    };
    std::istringstream in("frames 2\ndump\ntap\nframes 0\ndump\nquit\nframes 5\n");
    app::ScriptRun run(in, out, err, game, hooks);
    const uint64_t before = Frames();
    const auto dumps = [&] {
        const std::string text = out.str();
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    };
    std::vector<std::pair<uint64_t, long>> steps;  // frames so far and dumps so far, each step
    while (run.Advance()) steps.push_back({Frames() - before, dumps()});
    EXPECT_EQ(steps, (std::vector<std::pair<uint64_t, long>>{{1, 0}, {2, 0}, {3, 1}}));
    EXPECT_EQ(taps, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(dumps(), 2) << "the commands after the last frame ran, up to the quit";
    EXPECT_EQ(Frames(), before + 3);
    EXPECT_EQ(run.result().exitCode, 0);
    EXPECT_FALSE(run.Advance()) << "an ended script stays ended";
}

}  // namespace
