// The kept replays: written whole through a temporary file, the best only when asked, and a
// folder or file the machine refuses is an error naming it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/replay_files.hpp"
#include "tests/app/game_process.hpp"

namespace {

using app::ReplayFiles;
using testing_support::ReadFile;
using testing_support::TempDir;

TEST(ReplayFilesTest, KeepsTheLastAndTheBestWholeWithNothingLeftBeside) {
    TempDir dir;
    ReplayFiles files(dir / "replays");
    std::string error;
    // The second argument asks for the run to be kept as the best too: the first call fills both
    // files, the second replaces only the last, so the two paths must end up with different texts.
    ASSERT_TRUE(files.Keep("{\"first\":1}", true, error)) << error;
    ASSERT_TRUE(files.Keep("{\"second\":2}", false, error)) << error;
    EXPECT_EQ(ReadFile(files.lastPath()), "{\"second\":2}");
    EXPECT_EQ(ReadFile(files.bestPath()), "{\"first\":1}");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(files.dir()))
        ++entries;
    // The last and the best are the two entries; a temporary file still present would make three.
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

TEST(ReplayFilesTest, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    TempDir dir;
    // A plain file holds the name that the new folder needs as its parent, so creating the folder
    // fails whatever permissions the user has.
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    ReplayFiles files(dir / "blocked/replays");
    std::string error;
    EXPECT_FALSE(files.Keep("{}", true, error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

TEST(ReplayFilesTest, ReadRefusesAFileLongerThanTheLimitAndAFolder) {
    TempDir dir;
    const std::string path = dir / "big.replay";
    std::ofstream(path) << std::string(1000, 'x');
    std::string text, error;
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and are refused at 999.
    EXPECT_TRUE(ReplayFiles::Read(path, 1000, text, error)) << error;
    EXPECT_EQ(text.size(), 1000u);
    EXPECT_FALSE(ReplayFiles::Read(path, 999, text, error));
    EXPECT_NE(error.find("big.replay"), std::string::npos);
    EXPECT_FALSE(ReplayFiles::Read(dir.path, 1000, text, error));
}

}  // namespace
