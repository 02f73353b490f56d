#include "core/audio.hpp"

#include "core/engine.hpp"

namespace core {

void AudioSource::Play() {
    if (!clip || !IsLive()) return;
    Stop();
    voice_ = engine().audio().Play(*clip, volume_, pitch, loop);
}

void AudioSource::Stop() {
    if (voice_ != 0) engine().audio().Stop(voice_);
    voice_ = 0;
}

void AudioSource::PlayOneShot(const Sound& sound, float volumeScale) {
    if (!sound || !IsLive()) return;
    engine().audio().Play(*sound, volume_ * volumeScale, pitch, false);
}

void AudioSource::SetVolume(float volume) {
    if (volume == volume_) return;
    volume_ = volume;
    if (voice_ != 0) engine().audio().SetVolume(voice_, volume);
}

void AudioSource::OnLiveChanged(bool live) {
    if (live && playOnAwake)
        Play();
    else if (!live)
        Stop();
}

}  // namespace core
