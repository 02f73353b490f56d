/*
 * Pins down how ResampleToStereoS16 turns a mono float clip into interleaved 16-bit stereo. Clip
 * builds the input at the output rate unless a test gives another, and the tests check the frame
 * count, the scaling, the interpolation and the empty clip separately. The output holds two values
 * a frame, left then right, so a frame count is half the vector's size.
 */
#include "platform/audio_resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

core::SoundClip Clip(std::vector<float> samples, int rate = kOutputRate) {
    core::SoundClip clip;
    clip.name = "test";
    clip.sampleRate = rate;
    clip.samples = std::move(samples);
    return clip;
}

struct LengthCase {
    float pitch;
    int clipRate;
    double expectedFrames;  // for a 1000-sample clip
};

class ResampleLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ResampleLength, FramesFollowPitchAndRate) {
    const LengthCase c = GetParam();
    const std::vector<int16_t> out =
        ResampleToStereoS16(Clip(std::vector<float>(1000, 0.25f), c.clipRate), c.pitch, 1);
    ASSERT_EQ(out.size() % 2, 0u);
    // The count is clip length x output rate / clip rate / pitch: 1000 samples at pitch 1.2 give
    // 833.3 frames, and at half the output rate with pitch 1.5 they give 2000 / 1.5 = 1333.3. A
    // fraction of a frame can't be written, so one frame either way is accepted.
    EXPECT_NEAR(static_cast<double>(out.size() / 2), c.expectedFrames, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Pitches, ResampleLength,
    ::testing::Values(LengthCase{1.0f, kOutputRate, 1000}, LengthCase{2.0f, kOutputRate, 500},
                      LengthCase{0.5f, kOutputRate, 2000}, LengthCase{1.2f, kOutputRate, 833.3},
                      LengthCase{1.0f, 22050, 2000}, LengthCase{1.5f, 22050, 1333.3},
                      // Nonsense pitches play at normal speed.
                      LengthCase{0.0f, kOutputRate, 1000}, LengthCase{-2.0f, kOutputRate, 1000},
                      LengthCase{std::numeric_limits<float>::quiet_NaN(), kOutputRate, 1000}));

TEST(Resample, SilenceStaysSilent) {
    for (float pitch : {0.5f, 1.0f, 1.37f, 3.0f}) {
        for (float volume : {0.0f, 0.5f, 1.0f}) {
            for (int16_t s :
                 ResampleToStereoS16(Clip(std::vector<float>(777, 0.0f)), pitch, volume))
                ASSERT_EQ(s, 0) << "pitch " << pitch << " volume " << volume;
        }
    }
}

TEST(Resample, ScalesClipsAndCopiesToBothChannels) {
    struct Case {
        float sample, volume;
        int16_t expected;
    };
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. Products are rounded:
    // 0.5 x 32767 = 16383.5 becomes 16384. Values beyond full scale are clamped and do not wrap
    // round.
    const Case cases[] = {
        {0.5f, 1.0f, 16384}, {0.5f, 0.5f, 8192},    {-1.0f, 1.0f, -32767},
        {2.0f, 1.0f, 32767}, {-3.0f, 1.0f, -32767}, {1.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> out =
            ResampleToStereoS16(Clip(std::vector<float>(8, c.sample)), 1, c.volume);
        ASSERT_EQ(out.size(), 16u);
        for (size_t i = 0; i < out.size(); i += 2) {
            EXPECT_EQ(out[i], c.expected) << c.sample << " x " << c.volume;
            EXPECT_EQ(out[i + 1], out[i]);
        }
    }
}

TEST(Resample, InterpolatesBetweenSamples) {
    // Half speed lands every other frame halfway between two samples; the end holds.
    const std::vector<int16_t> out = ResampleToStereoS16(Clip({0.0f, 1.0f}), 0.5f, 1);
    // The even indexes are the left channel. At pitch 0.5 the frames read positions 0, 0.5, 1 and
    // 1.5; the last lies past the final sample and repeats it.
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6]};
    EXPECT_EQ(left, (std::vector<int16_t>{0, 16384, 32767, 32767}));
}

TEST(Resample, EmptyClipGivesNothing) {
    EXPECT_TRUE(ResampleToStereoS16(Clip({}), 1, 1).empty());
}

}  // namespace
}  // namespace platform
