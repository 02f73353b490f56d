/*
 * Drives SdlAudioBackend through SDL's dummy driver with a short quiet clip and checks the rules
 * for voice ids and cached chunks. Play returns a positive id, or 0 when nothing starts. An id
 * belongs to one playing only, so the tests hold on to old ids after Stop and use them again. Most
 * sounds are looped, so that they are still playing when the next check runs.
 */
#include "platform/sdl_audio.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl_system.hpp"

namespace platform {
namespace {

// Runs the real mixer on SDL's dummy sound driver, which needs no sound card.
class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        system_ = SdlSystem::Create(true, error);
        ASSERT_NE(system_, nullptr) << error;
        // SDL picks its sound driver when audio is initialised, so the hint has to be set before
        // the backend is created.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        audio_ = SdlAudioBackend::Create(error);
        if (audio_ == nullptr) GTEST_SKIP() << "no dummy sound driver: " << error;
        clip_.name = "hum";
        clip_.samples.assign(4410, 0.1f);
    }
    void TearDown() override {
        // The backend goes before the SDL system it runs on. This also runs after a skipped SetUp,
        // where resetting an empty pointer does nothing.
        audio_.reset();
        system_.reset();
    }

    std::unique_ptr<SdlSystem> system_;
    std::unique_ptr<SdlAudioBackend> audio_;
    core::SoundClip clip_;
};

TEST_F(SdlAudioTest, EndedVoiceIdsStayHarmless) {
    const int first = audio_->Play(clip_, 1, 1, true);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(audio_->IsPlaying(first));
    audio_->Stop(first);
    EXPECT_FALSE(audio_->IsPlaying(first));

    // The freed voice is reused under a new id; the old id must not reach it.
    const int second = audio_->Play(clip_, 1, 1, true);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // Volume and stop on the old id must do nothing. If ids were plain channel numbers, these
    // calls would silence the second sound.
    audio_->SetVolume(first, 0);
    audio_->Stop(first);
    EXPECT_TRUE(audio_->IsPlaying(second));
    audio_->Stop(second);
    EXPECT_FALSE(audio_->IsPlaying(second));

    for (int bogus : {0, -1, 12345}) {
        audio_->SetVolume(bogus, 1);
        audio_->Stop(bogus);
        EXPECT_FALSE(audio_->IsPlaying(bogus));
    }
}

TEST_F(SdlAudioTest, BusyVoicesGiveZero) {
    std::set<int> ids;
    // Looped sounds never end by themselves, so each channel stays taken. The set's size shows
    // that the ids are all different, and the next Play finds no channel.
    for (int i = 0; i < SdlAudioBackend::kChannels; ++i)
        ids.insert(audio_->Play(clip_, 1, 1, true));
    EXPECT_EQ(ids.size(), static_cast<size_t>(SdlAudioBackend::kChannels));
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(audio_->Play(clip_, 1, 1, true), 0);

    audio_->Stop(*ids.begin());
    EXPECT_GT(audio_->Play(clip_, 1, 1, true), 0);
}

TEST_F(SdlAudioTest, ChunksAreSharedPerClipAndPitch) {
    EXPECT_GT(audio_->Play(clip_, 1, 1.0f, false), 0);
    // Pitch 1.001 is 100.1 hundredths and rounds to 100, the same as 1.0, while 1.2 gives 120 and
    // a second chunk. The volume differs here too, so it is not part of what a chunk is stored
    // under.
    EXPECT_GT(audio_->Play(clip_, 0.5f, 1.001f, false), 0);  // rounds to the same hundredth
    EXPECT_EQ(audio_->CachedChunkCount(), 1u);
    EXPECT_GT(audio_->Play(clip_, 1, 1.2f, false), 0);
    EXPECT_EQ(audio_->CachedChunkCount(), 2u);

    core::SoundClip empty;
    EXPECT_EQ(audio_->Play(empty, 1, 1, false), 0);
}

}  // namespace
}  // namespace platform
