// The save's header check: what in the first 100 bytes makes SQLite refuse the file.

#include "core/database_header.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace core {
namespace {

namespace fs = std::filesystem;

// A sound header as SQLite's file format describes it: 4096-byte pages, format 1, no reserved
// bytes, the fixed payload fractions, schema format 4.
std::string SoundHeader() {
    // Bytes not set below stay zero, so each case spoils a header that is sound in all other
    // respects.
    std::string h(100, '\0');
    // The magic text takes 16 bytes: 15 characters and the closing zero, which has to be added by
    // hand because the literal's own terminator is not copied into the string.
    h.replace(0, 16, std::string("SQLite format 3") + '\0');
    h[16] = 0x10;  // page size 4096, big-endian
    h[17] = 0x00;
    h[18] = 1;  // write version
    h[19] = 1;  // read version
    h[20] = 0;  // reserved bytes per page
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    h[47] = 4;  // schema format, big-endian at 44
    return h;
}

struct HeaderCase {
    const char* name;
    std::function<void(std::string&)> spoil;
    const char* problem;  // a part of the answer; "" when the header is sound
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class DatabaseHeader : public ::testing::TestWithParam<HeaderCase> {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs this writable string, which
        // holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "tumblet-header-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The overload with an error code doesn't throw, so a failed cleanup can't fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string dir;
};

TEST_P(DatabaseHeader, NamesWhatSQLiteWouldRefuse) {
    const HeaderCase& c = GetParam();
    // The header is padded to one whole 4096-byte page, and the case then edits the whole content:
    // clear() leaves an empty file, resize(99) one a byte short of a header.
    std::string bytes = SoundHeader() + std::string(4096 - 100, '\0');
    c.spoil(bytes);
    const std::string path = dir + "/progress.db";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the check opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string problem = DatabaseHeaderProblem(path);
    // An empty text is found in every string, so the sound cases need an exact comparison to prove
    // anything.
    if (std::string(c.problem).empty())
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
}

// The cases sit on both sides of each limit. Page sizes are big-endian: 2, 0 is 512 and 1, 0 is
// 256, while 0x0f, 0xa0 is 4000, no power of two; 64 KiB doesn't fit in two bytes and is stored as
// 1. With 512-byte pages, 32 reserved bytes leave 480 usable and pass, 33 leave 479 and don't. The
// version text puts the write version before the read version, so 3.1 and 1.3 tell which byte was
// spoiled.
INSTANTIATE_TEST_SUITE_P(
    Headers, DatabaseHeader,
    ::testing::Values(
        HeaderCase{"Sound", [](std::string&) {}, ""},
        HeaderCase{"EmptyIsANewSave", [](std::string& b) { b.clear(); }, ""},
        HeaderCase{"CutShort", [](std::string& b) { b.resize(99); },
                   "shorter than a database header"},
        HeaderCase{"NotADatabase", [](std::string& b) { b[0] = 'Q'; }, "not a database"},
        HeaderCase{"PagesOf64KiB", [](std::string& b) { b[16] = 0, b[17] = 1; }, ""},
        HeaderCase{"PagesOf512", [](std::string& b) { b[16] = 2, b[17] = 0; }, ""},
        HeaderCase{"PagesOf256", [](std::string& b) { b[16] = 1, b[17] = 0; }, "page size"},
        HeaderCase{"PagesNotAPowerOfTwo", [](std::string& b) { b[16] = 0x0f, b[17] = 0xa0; },
                   "page size"},
        HeaderCase{"WriteVersionTwoIsKnown", [](std::string& b) { b[18] = 2; }, ""},
        HeaderCase{"WriteVersionTooNew", [](std::string& b) { b[18] = 3; }, "version 3.1"},
        HeaderCase{"ReadVersionTooNew", [](std::string& b) { b[19] = 3; }, "version 1.3"},
        HeaderCase{"ReservedLeaving480", [](std::string& b) { b[16] = 2, b[17] = 0, b[20] = 32; },
                   ""},
        HeaderCase{"ReservedLeavingLess", [](std::string& b) { b[16] = 2, b[17] = 0, b[20] = 33; },
                   "reserved space"},
        HeaderCase{"PayloadFractions", [](std::string& b) { b[22] = 33; }, "payload fractions"},
        HeaderCase{"SchemaFormatTooNew", [](std::string& b) { b[47] = 5; }, "schema format 5"}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// A path that doesn't exist gets the same empty answer as an empty file.
TEST(DatabaseHeaderFile, AMissingFileIsANewSave) {
    EXPECT_EQ(DatabaseHeaderProblem("/nonexistent/tumblet/progress.db"), "");
}

}  // namespace
}  // namespace core
