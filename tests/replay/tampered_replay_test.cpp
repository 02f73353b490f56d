// A replay is outside input: a file edited anywhere is told apart by the verifier, in process
// and through `tumblet --verify` with the exit status each gets, and a file that is no replay
// is malformed, never a crash.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/replay_files.hpp"
#include "common/save_keys.hpp"
#include "replay/replay.hpp"
#include "tests/app/game_process.hpp"
#include "tests/replay/replay_fixture.hpp"

namespace {

using replay::Outcome;
using testing_support::RecordingGame;

// The build id of the binary under test: its version and the tuning file it reads.
std::string BinaryBuild() {
    std::string text, error;
    EXPECT_TRUE(app::ReplayFiles::Read(std::string(TUMBLET_SOURCE_DIR) + "/data/tuning.json",
                                       16 << 20, text, error))
        << error;
    return replay::BuildIdFor(text);
}

// One recorded run for every case: a climb from a save past the tutorial until the fall.
const replay::Replay& Recorded() {
    static const replay::Replay run = [] {
        RecordingGame g(11);
        g.game->SetReplayBuild(BinaryBuild());
        g.store.SetInt(keys::kNarration, keys::narration::kDone);
        g.store.SetInt(keys::kCoinCount, 40);
        g.Start(app::kRunScene);
        g.Play("frames 40\n");
        EXPECT_TRUE(g.ClimbUntilTheFall(23));
        g.Play("wait 3\n");
        EXPECT_EQ(g.runs.size(), 1u);
        return g.runs.empty() ? replay::Replay{} : g.runs[0].run;
    }();
    return run;
}

// The first tap after the climb has begun: moving it changes where the creature lands.
std::size_t MidTap(const replay::Replay& r) {
    std::size_t taps = 0;
    for (std::size_t i = 0; i < r.inputs.size(); ++i)
        if (r.inputs[i].kind == replay::InputKind::kTap && ++taps == 3) return i;
    return 0;
}

struct Case {
    const char* name;
    std::function<std::string(replay::Replay)> make;
    Outcome outcome;
    int exitStatus;
    const char* reason;  // the mismatching field, for a mismatch
};

const Case kCases[] = {
    {"untouched", [](replay::Replay r) { return replay::Write(r); }, Outcome::kVerified, 0, ""},
    {"aTapMovedByOneFrame",
     [](replay::Replay r) {
         r.inputs[MidTap(r)].frame += 1;
         return replay::Write(r);
     },
     Outcome::kMismatch, 1, nullptr},
    {"theScoreRaisedByOne",
     [](replay::Replay r) {
         r.result.score += 1;
         return replay::Write(r);
     },
     Outcome::kMismatch, 1, "score"},
    {"aCreatureClaimed",
     [](replay::Replay r) {
         r.result.caught = 3;
         return replay::Write(r);
     },
     Outcome::kMismatch, 1, "caught"},
    {"theCoinsRaised",
     [](replay::Replay r) {
         r.result.coins += 5;
         return replay::Write(r);
     },
     Outcome::kMismatch, 1, "coins"},
    {"theInputsCutShort",
     [](replay::Replay r) {
         r.inputs.resize(r.inputs.size() / 2);
         return replay::Write(r);
     },
     Outcome::kMismatch, 1, nullptr},
    {"anotherBuild",
     [](replay::Replay r) {
         r.build = "tumblet-0.0.9-sim1-0123456789abcdef";
         return replay::Write(r);
     },
     Outcome::kOtherBuild, 2, nullptr},
    {"aStartValueChanged",
     [](replay::Replay r) {
         // The tutorial's first run: its spotted window takes the first taps.
         for (auto& [key, value] : r.start.store)
             if (key == keys::kNarration) value = 0;
         return replay::Write(r);
     },
     Outcome::kMismatch, 1, nullptr},
    {"aHugeFrameNumber",
     [](replay::Replay r) {
         r.inputs.back().frame = 9'000'000'000'000'000'000;
         return replay::Write(r);
     },
     Outcome::kMalformed, 2, nullptr},
    {"aRunLongerThanTheVerifierPlays",
     [](replay::Replay r) {
         r.result.frames = 60LL * 60 * 60 * 24;
         return replay::Write(r);
     },
     Outcome::kMalformed, 2, nullptr},
    {"truncated",
     [](replay::Replay r) {
         std::string text = replay::Write(r);
         return text.substr(0, text.size() / 2);
     },
     Outcome::kMalformed, 2, nullptr},
    {"oversized",
     [](replay::Replay r) {
         std::string text = replay::Write(r);
         return text.substr(0, text.size() - 1) + std::string(replay::kMaxBytes, ' ') + "}";
     },
     Outcome::kMalformed, 2, nullptr},
    {"nestedAMillionDeep", [](replay::Replay) { return std::string(1'000'000, '['); },
     Outcome::kMalformed, 2, nullptr},
    {"aTapOffTheScreen",
     [](replay::Replay r) {
         r.inputs[MidTap(r)].x = 1e30f;
         return replay::Write(r);
     },
     Outcome::kMalformed, 2, nullptr},
    {"aStartSkippingTooManyDraws",
     [](replay::Replay r) {
         r.start.draws = replay::kMaxDraws + 1;
         return replay::Write(r);
     },
     Outcome::kMalformed, 2, nullptr},
};

class TamperedReplayTest : public testing::TestWithParam<Case> {};

TEST_P(TamperedReplayTest, IsToldApart) {
    const Case& c = GetParam();
    ASSERT_GT(Recorded().inputs.size(), 5u);
    const std::string text = c.make(Recorded());
    replay::Verdict v = replay::Verify(text, {}, testing_support::TestGameData(), BinaryBuild());
    EXPECT_EQ(v.outcome, c.outcome) << v.reason;
    if (c.reason) {
        EXPECT_EQ(v.reason, c.reason);
    }
    if (c.outcome == Outcome::kVerified) {
        EXPECT_EQ(v.result, Recorded().result);
    }

    // The command line says the same with its exit status, and never touches a save.
    testing_support::TempDir dir;
    const std::string path = dir / "run.replay";
    std::ofstream(path, std::ios::binary) << text;
    testing_support::Outcome run = testing_support::RunGame({"--verify", path}, "", dir);
    EXPECT_EQ(run.exitCode, c.exitStatus) << run.err;
    EXPECT_NE(run.out.find(c.outcome == Outcome::kVerified ? "{\"verified\": true"
                                                           : "{\"verified\": false"),
              std::string::npos)
        << run.out;
    if (c.exitStatus == 2) {
        EXPECT_FALSE(run.err.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, TamperedReplayTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(TamperedReplayTest, AFileThatCannotBeReadIsExitTwo) {
    testing_support::TempDir dir;
    testing_support::Outcome run =
        testing_support::RunGame({"--verify", "/nonexistent/x"}, "", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("/nonexistent/x"), std::string::npos);
}

}  // namespace
