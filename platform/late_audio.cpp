/*
 * Stands in for an audio device until `Open` supplies one, then passes calls on to it. Callers get
 * ids numbered here, so an id given out before opening still works afterwards: `Open` ties it to
 * the device's own voice.
 */
#include "platform/late_audio.hpp"

#include <utility>

namespace platform {

int LateAudioBackend::Play(const core::SoundClip& clip, float volume, float pitch, bool loop) {
    if (device_) {
        const int voice = device_->Play(clip, volume, pitch, loop);
        if (voice == 0) return 0;
        voices_[++lastVoice_] = voice;
        return lastVoice_;
    }
    // A one-shot gets an id too, though nothing is kept; changing or stopping it later finds no
    // entry and does nothing.
    ++lastVoice_;
    if (loop) kept_[lastVoice_] = Kept{&clip, volume, pitch};
    return lastVoice_;
}

void LateAudioBackend::SetVolume(int voice, float volume) {
    if (!device_) {
        if (auto it = kept_.find(voice); it != kept_.end()) it->second.volume = volume;
        return;
    }
    if (auto it = voices_.find(voice); it != voices_.end()) device_->SetVolume(it->second, volume);
}

void LateAudioBackend::Stop(int voice) {
    if (!device_) {
        kept_.erase(voice);
        return;
    }
    if (auto it = voices_.find(voice); it != voices_.end()) {
        device_->Stop(it->second);
        voices_.erase(it);
    }
}

void LateAudioBackend::SetPaused(bool paused) {
    paused_ = paused;
    if (device_) device_->SetPaused(paused);
}

core::AudioBackend::State LateAudioBackend::DeviceState() const {
    return device_ ? device_->DeviceState() : State::Suspended;
}

void LateAudioBackend::Open(std::unique_ptr<core::AudioBackend> device) {
    device_ = std::move(device);
    // Without a device the kept loops stay, ready for a later `Open`.
    if (!device_) return;
    // Held first, so a paused game's music waits where it starts.
    if (paused_) device_->SetPaused(true);
    for (const auto& [voice, kept] : kept_) {
        const int started = device_->Play(*kept.clip, kept.volume, kept.pitch, true);
        // A loop the device refuses gets no entry, so later calls with its id are ignored.
        if (started != 0) voices_[voice] = started;
    }
    kept_.clear();
}

}  // namespace platform
