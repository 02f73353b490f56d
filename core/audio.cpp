/*
 * Starts, stops and re-levels one backend voice, whose nonzero id in voice_ marks the source as
 * playing and registered with the engine for switch changes.
 */
#include "core/audio.hpp"

#include "core/engine.hpp"

namespace core {

void AudioSource::Play() {
    if (!clip_ || !IsLive()) return;
    // Ends the previous voice first; overwriting its id would leave this source no way to stop it.
    Stop();
    voice_ = engine().audio().Play(*clip_, volume_ * engine().AudioGain(music_), pitch, loop_);
    if (voice_ != 0) engine().RegisterAudioSource(this, true);
}

void AudioSource::Stop() {
    if (voice_ == 0) return;
    engine().audio().Stop(voice_);
    engine().RegisterAudioSource(this, false);
    voice_ = 0;
}

void AudioSource::PlayOneShot(const Sound& sound, float volumeScale) {
    if (!sound || !IsLive()) return;
    const float gain = engine().AudioGain(music_);
    // The id isn't kept, so a muted one-shot could not be raised later and is not started.
    if (gain > 0) engine().audio().Play(*sound, volume_ * volumeScale * gain, pitch, false);
}

void AudioSource::SetVolume(float volume) {
    if (volume == volume_) return;
    volume_ = volume;
    if (voice_ != 0) engine().audio().SetVolume(voice_, volume * engine().AudioGain(music_));
}

void AudioSource::ApplySwitches() {
    if (voice_ != 0) engine().audio().SetVolume(voice_, volume_ * engine().AudioGain(music_));
}

void AudioSource::OnLiveChanged(bool live) {
    if (live && playOnAwake_)
        Play();
    else if (!live)
        Stop();
}

}  // namespace core
