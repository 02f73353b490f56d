/*
 * Builds each of the game's sounds and measures its samples, with no audio device involved. The
 * effects are listed in one table, and the parameterized tests check each of them for length,
 * loudness, quiet ends and sameness between calls. The music has a test of its own because it
 * loops: there the join between its end and its start matters, not silence at the edges. Names are
 * compared across the table, the music and SpikeRoll together.
 */
#include "sound/sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace sound {
namespace {

struct SoundCase {
    // Has to equal the name stored in the clip, and also serves as the gtest name, so it can hold
    // only letters, digits and underscores.
    const char* name;
    Sound (*make)();
    // Both limits are included in the allowed range.
    float minSeconds, maxSeconds;
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

// An effect added here gets all the parameterized checks. SpikeRoll isn't listed, so only its name
// is tested.
const SoundCase kEffects[] = {{"jump", Jump, 0.08f, 0.2f},
                              {"coin", Coin, 0.1f, 0.6f},
                              {"hit", Hit, 0.1f, 0.6f},
                              {"fall", Fall, 0.3f, 1.2f},
                              {"zap", Zap, 0.2f, 0.8f},
                              {"perfect", Perfect, 0.2f, 1.0f},
                              {"bounce", Bounce, 0.02f, 0.15f},
                              {"boulder", Boulder, 0.5f, 0.8f},
                              {"count_tick", CountTick, 0.01f, 0.08f},
                              {"button", Button, 0.03f, 0.2f},
                              {"catch", Catch, 0.3f, 1.0f},
                              {"spikeClack", SpikeClack, 0.1f, 0.4f},
                              {"spikeRattle", SpikeRattle, 0.1f, 0.4f},
                              {"spikeWhoosh", SpikeWhoosh, 0.1f, 0.5f}};

float Seconds(const core::SoundClip& clip) {
    return static_cast<float>(clip.samples.size()) / static_cast<float>(clip.sampleRate);
}

// Looks at samples from up to but not including to, which must not pass the clip's end. An empty
// range gives 0.
float Peak(const core::SoundClip& clip, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(clip.samples[i]));
    return peak;
}

class EffectTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(EffectTest, IsAShortCleanClip) {
    const SoundCase& c = GetParam();
    const Sound sound = c.make();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->name, c.name);
    EXPECT_EQ(sound->sampleRate, 44100);
    ASSERT_FALSE(sound->samples.empty());
    EXPECT_GE(Seconds(*sound), c.minSeconds);
    EXPECT_LE(Seconds(*sound), c.maxSeconds);
    const size_t n = sound->samples.size();
    const float peak = Peak(*sound, 0, n);
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 0.8f);
    // Ramped ends: the first and last few samples are near silence, so no click.
    constexpr size_t kEdge = 10;
    // The limit follows the clip's own loudness: with a peak of 0.5, the first ten samples must
    // stay below 0.05.
    EXPECT_LT(Peak(*sound, 0, kEdge), 0.1f * peak);
    EXPECT_LT(Peak(*sound, n - kEdge, n), 0.1f * peak);
}

TEST_P(EffectTest, IsTheSameEveryTime) {
    // Two separate calls must agree sample for sample, so any noise in an effect has to come out
    // the same each time.
    EXPECT_EQ(GetParam().make()->samples, GetParam().make()->samples);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectTest, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundNamesTest, EveryClipHasItsOwnName) {
    std::set<std::string> names;
    for (const SoundCase& c : kEffects) names.insert(c.make()->name);
    names.insert(Music()->name);
    names.insert(SpikeRoll()->name);
    // A set drops duplicates, so two clips sharing a name would leave fewer than the 14 effects
    // plus 2.
    EXPECT_EQ(names.size(), std::size(kEffects) + 2);
}

TEST(MusicTest, LoopsSeamlesslyAtALowLevel) {
    const Sound music = Music();
    ASSERT_NE(music, nullptr);
    ASSERT_FALSE(music->samples.empty());
    EXPECT_GE(Seconds(*music), 8.0f);
    EXPECT_LE(Seconds(*music), 16.0f);
    const float peak = Peak(*music, 0, music->samples.size());
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 0.6f);
    // Wrapping from the last sample to the first is no bigger a step than the tune makes.
    float largestStep = 0;
    for (size_t i = 1; i < music->samples.size(); ++i) {
        largestStep = std::max(largestStep, std::fabs(music->samples[i] - music->samples[i - 1]));
    }
    const float seam = std::fabs(music->samples.front() - music->samples.back());
    // The join has to pass two limits: a fixed one, and the largest step found inside the tune, so
    // a very smooth tune needs an equally smooth join.
    EXPECT_LT(seam, 0.02f);
    EXPECT_LE(seam, largestStep);
    EXPECT_EQ(music->samples, Music()->samples);
}

}  // namespace
}  // namespace sound
