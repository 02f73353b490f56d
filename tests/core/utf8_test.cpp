/*
 * Feeds byte strings to ValidUtf8 and checks that well-formed text, NUL included, comes back
 * unchanged, while bad sequences come back with one U+FFFD for each byte.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

struct Utf8Case {
    const char* name;
    std::string in;
    std::string out;
};

const std::string kMark = "\uFFFD";

// kMark has to be defined above, since these rows copy it during start-up. The split literals keep
// a hex escape from taking in the next letter, and the explicit length 3 keeps the text after the
// NUL.
const Utf8Case kCases[] = {
    {"Ascii", "Mochi 42", "Mochi 42"},
    {"WellFormedMultibyte", "h\u00e9 \u2713 \U0001F422", "h\u00e9 \u2713 \U0001F422"},
    {"NulIsText", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"LoneContinuation",
     "a\x80"
     "b",
     "a" + kMark + "b"},
    {"LeadWithoutTail", "a\xC3", "a" + kMark},
    {"CutShortBeforeAscii",
     "\xE2\x9C"
     "A",
     kMark + kMark + "A"},
    {"Overlong", "\xC0\xAF", kMark + kMark},
    {"OverlongThreeBytes", "\xE0\x80\xAF", kMark + kMark + kMark},
    {"Surrogate", "\xED\xA0\x80", kMark + kMark + kMark},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", kMark + kMark + kMark + kMark},
    {"NeverALead", "\xFF\xFE", kMark + kMark},
};

class ValidUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8Test, KeepsWellFormedTextAndMarksEveryBadByte) {
    EXPECT_EQ(ValidUtf8(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Texts, ValidUtf8Test, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace core
