#include "tools/load/replay_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "replay/replay.hpp"
#include "server/tokens.hpp"

namespace {

// The load counts its verification in minutes of play, so its tapper must stand for the time it
// is asked, not fall within seconds as a steady hand does.
TEST(LoadReplaysTest, RecordedRunsLastTheTimeAskedAndVerify) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tumblet-load-test-" + server::RandomHex(4));
    constexpr double kSeconds = 15;
    std::string error;
    ASSERT_EQ(load::RecordReplays(folder.string(), 3, 7, kSeconds, 2, error), 3) << error;
    const std::vector<std::string> replays = load::ReadReplays(folder.string(), 3, error);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(replays.size(), 3u) << error;
    EXPECT_EQ(std::set<std::string>(replays.begin(), replays.end()).size(), 3u);
    for (const std::string& text : replays) {
        replay::Replay run;
        ASSERT_TRUE(replay::Parse(text, run, error)) << error;
        EXPECT_GE(run.result.frames, kSeconds * 60);
        // The hurried hand at the end falls soon.
        EXPECT_LT(run.result.frames, (kSeconds + 30) * 60);
        const replay::Verdict verdict = replay::Verify(text);
        EXPECT_EQ(verdict.outcome, replay::Outcome::kVerified) << verdict.reason;
    }
}

}  // namespace
