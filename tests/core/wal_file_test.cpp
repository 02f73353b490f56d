// The check of a -wal before SQLite sees it: a log SQLite would silently drop is named, one that
// a killed write explains is fine.

#include "core/wal_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "core/progress_store.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;

// A real log: a store's committed write sits in its -wal until the store closes.
std::string RealWal(const std::string& dir) {
    auto opened = SqliteStore::Open(dir);
    if (!opened.store) return "";
    opened.store->SetInt("CoinCount", 250);
    std::ifstream in(dir + "/progress.db-wal", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct WalCase {
    const char* name;
    std::function<void(std::string&)> spoil;  // SQLite's WAL layout: a 32-byte header, then
                                              // frames of a 24-byte header and a page
    const char* problem;                      // a part of the answer; "" for a usable log
};
void PrintTo(const WalCase& c, std::ostream* os) {
    *os << c.name;
}

class WalFile : public ::testing::TestWithParam<WalCase> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tumblet-wal-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string dir;
};

void Flip(std::string& b, size_t at) {
    b[at] = static_cast<char>(b[at] ^ 0x10);
}

TEST_P(WalFile, NamesWhatSQLiteWouldDrop) {
    const WalCase& c = GetParam();
    std::string wal = RealWal(dir + "");
    ASSERT_GT(wal.size(), 32u + 24u + 512u) << "no log was written";
    c.spoil(wal);
    const std::string path = dir + "/copy-wal";
    std::ofstream(path, std::ios::binary) << wal;
    const std::string problem = WalProblem(path);
    if (std::string(c.problem).empty())
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, WalFile,
    ::testing::Values(
        WalCase{"Sound", [](std::string&) {}, ""},
        WalCase{"Empty", [](std::string& b) { b.clear(); }, ""},
        WalCase{"ShorterThanAHeader", [](std::string& b) { b.resize(20); }, ""},
        WalCase{"AHeaderAndHalfAFrame", [](std::string& b) { b.resize(32 + 24 + 100); }, ""},
        WalCase{"NotAWal", [](std::string& b) { Flip(b, 3); }, "not a WAL"},
        WalCase{"UnknownVersion", [](std::string& b) { Flip(b, 7); }, "format version"},
        WalCase{"BadPageSize", [](std::string& b) { b[8] = 0, b[9] = 0, b[10] = 3, b[11] = 0; },
                "page size"},
        WalCase{"HeaderChecksum", [](std::string& b) { Flip(b, 25); }, "header checksum"},
        WalCase{"FrameOfAnotherLog", [](std::string& b) { Flip(b, 32 + 8); }, "another log"},
        WalCase{"FrameNamingNoPage", [](std::string& b) { b.replace(32, 4, 4, '\0'); },
                "names no page"},
        WalCase{"FramePageSpoiled", [](std::string& b) { Flip(b, 32 + 24 + 100); },
                "first frame checksum"}),
    [](const ::testing::TestParamInfo<WalCase>& info) { return std::string(info.param.name); });

TEST(WalFileMissing, IsFine) {
    EXPECT_EQ(WalProblem("/nonexistent/tumblet/progress.db-wal"), "");
}

}  // namespace
}  // namespace core
