#pragma once

#include <memory>
#include <string>

namespace platform {

// Owns SDL's global state for the life of the program. Only one may exist at a time.
class SdlSystem {
  public:
    // Headless starts only what needs no display and no sound device (events, fonts, images),
    // so it runs on a bare CI machine. Window mode adds video, game controllers and, when the
    // machine has a sound device, audio.
    static std::unique_ptr<SdlSystem> Create(bool headless, std::string& error);
    ~SdlSystem();

    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    bool Headless() const { return headless_; }
    // False in headless mode, or when the machine has no usable sound device.
    bool HasAudio() const { return hasAudio_; }
    // Why audio is missing in window mode (empty otherwise).
    const std::string& AudioError() const { return audioError_; }

  private:
    explicit SdlSystem(bool headless) : headless_(headless) {}

    bool headless_;
    bool hasAudio_ = false;
    std::string audioError_;
};

// Monotonic seconds since an arbitrary start, for pacing the window main loop.
double NowSeconds();
// Gives the processor back for a while (the window loop's frame pacing).
void SleepSeconds(double seconds);

}  // namespace platform
