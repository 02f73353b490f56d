// Runs played by the real game are recorded, and each replay verifies: the same seed, start
// values and inputs come to the same result, without the player's save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game.hpp"
#include "app/script.hpp"
#include "common/save_keys.hpp"
#include "core/physics.hpp"
#include "core/progress_store.hpp"
#include "replay/player.hpp"
#include "replay/replay.hpp"
#include "tests/replay/replay_fixture.hpp"

namespace {

using testing_support::RecordingGame;
using testing_support::TestGameData;

// Climbs with uneven taps until the fall and a little past it.
std::string Climb(int taps) {
    std::string script;
    int k = 0;
    for (int i = 0; i < taps; ++i) {
        k = (k * 7 + 3) % 18;
        script += "tap\nframes " + std::to_string(12 + k) + "\n";
    }
    return script + "wait 4\n";
}

// A run started on its own (the narrator done), climbed with even taps until the fall and a
// little past it; the test fails unless exactly that one run was recorded.
void RecordOneFall(RecordingGame& g) {
    g.store.SetInt(keys::kNarration, keys::narration::kDone);
    g.Start(app::kRunScene);
    g.Play("frames 40\n");
    ASSERT_TRUE(g.ClimbUntilTheFall());
    g.Play("wait 3\n");
    ASSERT_EQ(g.runs.size(), 1u);
}

TEST(RecordedRunTest, ARunStartedOnItsOwnIsRecordedAndVerifies) {
    RecordingGame g;
    g.store.SetInt(keys::kNarration, keys::narration::kDone);
    g.Start(app::kRunScene);
    g.Play("frames 40\npress ClosePurpleStarWindow\n" + Climb(80));
    ASSERT_EQ(g.runs.size(), 1u);
    const replay::Replay& run = g.runs[0].run;
    EXPECT_GT(run.result.score, 0);
    EXPECT_FALSE(run.start.services);
    EXPECT_GE(run.inputs.size(), 5u);

    const std::string text = replay::Write(run);
    replay::Verdict v = g.Verify(text);
    EXPECT_EQ(v.outcome, replay::Outcome::kVerified) << v.reason << "\n" << text.substr(0, 400);
    EXPECT_EQ(v.result, run.result);
}

TEST(RecordedRunTest, ARunFromTheGardenWithARevivePaidByTheAdvertisementVerifies) {
    RecordingGame g(3);
    g.store.SetInt(keys::kNarration, keys::narration::kDone);
    g.store.SetInt(keys::kAge, 8);
    g.store.SetInt(keys::kPurpleStar, 5);
    g.Start(app::kHomeScene);
    g.Play(
        "wait 3\npress StartGame\nwait 1\npress ClosePurpleStarWindow\nframes 5\n"
        "press CloseSpottedWindow\nframes 60\n");
    ASSERT_TRUE(g.ClimbUntilTheFall());
    // The fall offers the revive; the advertisement pays it.
    g.Play("wait 2\npress WatchAdToRevive\nwait 7\npress CloseAd\nwait 2\n");
    ASSERT_TRUE(g.runs.empty()) << "the run ended before its revive";
    ASSERT_TRUE(g.ClimbUntilTheFall());
    g.Play("wait 2\npress CancelRevive\nwait 3\n");
    ASSERT_FALSE(g.runs.empty());
    const replay::Replay& run = g.runs[0].run;
    EXPECT_TRUE(run.start.services);
    EXPECT_TRUE(run.result.revived) << replay::Write(run).substr(0, 600);
    bool adEvents = false;
    for (const replay::Input& in : run.inputs)
        adEvents = adEvents || in.kind == replay::InputKind::kAd;
    EXPECT_TRUE(adEvents);

    replay::Verdict v = g.Verify(replay::Write(run));
    EXPECT_EQ(v.outcome, replay::Outcome::kVerified) << v.reason;
    EXPECT_EQ(v.result, run.result);
}

// The on-screen Pause button pauses the run where a tap anywhere else would hop, in the replay
// as in the game.
TEST(RecordedRunTest, ARunPausedWithThePauseButtonVerifies) {
    RecordingGame g(4);
    g.store.SetInt(keys::kNarration, keys::narration::kDone);
    g.Start(app::kRunScene);
    g.Play("frames 40\npress ClosePurpleStarWindow\nframes 5\n");
    for (int i = 0; i < 3; ++i) g.Play("tap\nframes 20\npress Pause\nframes 30\npress Resume\n");
    ASSERT_TRUE(g.ClimbUntilTheFall());
    g.Play("wait 4\n");
    ASSERT_EQ(g.runs.size(), 1u);
    const replay::Replay& run = g.runs[0].run;
    int pauses = 0;
    for (const replay::Input& in : run.inputs)
        pauses += in.kind == replay::InputKind::kTap && in.x > 450 && in.y < 200;
    EXPECT_EQ(pauses, 3) << "the Pause button was not tapped where the test expects it";

    replay::Verdict v = g.Verify(replay::Write(run));
    EXPECT_EQ(v.outcome, replay::Outcome::kVerified) << v.reason;
    EXPECT_EQ(v.result, run.result);
}

// Watching plays the replay in place of the game and writes nothing to the save; a tap ends it.
TEST(WatchTest, AWatchedRunPlaysToItsResultAndLeavesTheSaveAsItWas) {
    RecordingGame g(5);
    ASSERT_NO_FATAL_FAILURE(RecordOneFall(g));
    const replay::Replay run = g.runs[0].run;
    const auto saved = g.store.All();

    std::string error;
    ASSERT_TRUE(g.game->Watch(replay::Write(run), error)) << error;
    EXPECT_EQ(g.DumpNow()["scene"], "replay");
    g.Play("frames " + std::to_string(run.result.frames) + "\n");
    nlohmann::json d = g.DumpNow();
    EXPECT_TRUE(d["replay"]["over"].get<bool>()) << d.dump();
    EXPECT_EQ(d["replay"]["score"], run.result.score);
    EXPECT_EQ(d["replay"]["coins"], run.result.coins);
    g.Play("tap\n");
    EXPECT_FALSE(g.game->watching());
    EXPECT_EQ(g.DumpNow()["scene"], "run");
    EXPECT_EQ(g.store.All(), saved) << "watching wrote to the save";
    EXPECT_EQ(g.runs.size(), 1u) << "a watched run was recorded as a run";

    // One from another build is refused.
    replay::Replay other = run;
    other.build = "tumblet-elsewhere";
    EXPECT_FALSE(g.game->Watch(replay::Write(other), error));
    EXPECT_NE(error.find("another build"), std::string::npos);
}

// A server verifies on several threads at once: the plays take turns and each comes out right.
TEST(RecordedRunTest, VerifiesOnSeveralThreadsAtOnce) {
    RecordingGame g(9);
    ASSERT_NO_FATAL_FAILURE(RecordOneFall(g));
    const std::string text = replay::Write(g.runs[0].run);
    std::vector<replay::Verdict> verdicts(4);
    std::vector<std::thread> threads;
    for (auto& v : verdicts) threads.emplace_back([&v, &text, &g] { v = g.Verify(text); });
    for (auto& t : threads) t.join();
    for (const auto& v : verdicts) EXPECT_EQ(v.outcome, replay::Outcome::kVerified) << v.reason;
}

// Where every collider stands and how many draws the generator has made, after each frame of
// a play of `run`.
std::vector<std::uint64_t> SimulationDigests(const replay::Replay& run, bool drawn) {
    core::NullAudioBackend audio;
    replay::Player player(run, TestGameData(), audio, drawn);
    std::vector<std::uint64_t> digests;
    do {
        std::uint64_t h = player.engine().random().draws();
        for (core::Collider* c : player.engine().FindAll<core::Collider>()) {
            const core::Vec3 p = c->gameObject().position();
            std::uint32_t words[3];
            std::memcpy(words, &p, sizeof words);
            for (std::uint32_t w : words) h = (h ^ w) * 0x100000001b3ull;
        }
        digests.push_back(h);
    } while (player.Step());
    return digests;
}

// A replay checked headless leaves out what is only drawn (the poses of the creature's legs,
// the plants' puffs, the beetles' walk, the flags' cloth, and the plants' bushes and petals,
// the limits' posts and the perfect lines' flashes, which it does not make): none of it may
// reach a collider or the generator, frame by frame, through a revive and its windows.
TEST(RecordedRunTest, AnUndrawnPlayMovesEveryColliderAsADrawnOne) {
    RecordingGame g(3);
    g.store.SetInt(keys::kNarration, keys::narration::kDone);
    g.store.SetInt(keys::kPurpleStar, 5);
    g.store.SetInt(keys::kCoinCount, 1000);
    g.Start(app::kRunScene);
    g.Play("frames 40\npress ClosePurpleStarWindow\nframes 5\npress CloseSpottedWindow\n");
    ASSERT_TRUE(g.ClimbUntilTheFall());
    g.Play("wait 2\npress PayToRevive\nframes 90\n");
    ASSERT_TRUE(g.ClimbUntilTheFall(19));
    g.Play("wait 2\npress CancelRevive\nwait 3\n");
    ASSERT_EQ(g.runs.size(), 1u);
    const replay::Replay& run = g.runs[0].run;
    ASSERT_TRUE(run.result.revived);

    const std::vector<std::uint64_t> drawn = SimulationDigests(run, true);
    const std::vector<std::uint64_t> undrawn = SimulationDigests(run, false);
    ASSERT_EQ(drawn.size(), undrawn.size());
    const auto differs = std::mismatch(drawn.begin(), drawn.end(), undrawn.begin());
    EXPECT_EQ(differs.first, drawn.end())
        << "the plays part at frame " << (differs.first - drawn.begin()) << " of " << drawn.size();
}

}  // namespace
