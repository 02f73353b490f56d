#include "platform/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/audio_resample.hpp"
#include "platform/quiet_stderr.hpp"

namespace platform {

namespace {

std::atomic<bool> gOpen{false};

// Voice ids pack the channel in the low bits and that channel's play count above them, so an id
// stops matching as soon as its channel is given to another sound.
constexpr int kChannelBits = 5;
static_assert((1 << kChannelBits) == SdlAudioBackend::kChannels);
constexpr uint32_t kMaxGeneration = (1u << 25) - 1;

// Pitch variations are rounded to hundredths so a random pitch per play reuses a few chunks.
int PitchCents(float pitch) {
    if (!std::isfinite(pitch) || pitch <= 0) return 100;
    return static_cast<int>(std::lround(std::clamp(pitch, 1.0f / 16, 16.0f) * 100));
}

struct ChunkKey {
    const core::SoundClip* clip;
    // The sample buffer and its size too, so a new clip at a freed clip's address is not
    // mistaken for it.
    const float* data;
    size_t size;
    int sampleRate;
    int pitchCents;
    friend bool operator==(const ChunkKey&, const ChunkKey&) = default;
};

struct ChunkKeyHash {
    size_t operator()(const ChunkKey& k) const {
        size_t h = std::hash<const void*>()(k.clip);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>()(k.data));
        mix(k.size);
        mix(static_cast<size_t>(k.sampleRate));
        mix(static_cast<size_t>(k.pitchCents));
        return h;
    }
};

struct CachedChunk {
    std::vector<int16_t> pcm;  // the chunk points into this; it must outlive the chunk
    Mix_Chunk* chunk = nullptr;
    uint64_t lastUse = 0;
};

int MixVolume(float volume) {
    if (!(volume > 0)) return 0;  // also NaN
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// Past this many chunks, the least recently used ones not playing are freed.
constexpr size_t kMaxChunks = 256;

}  // namespace

struct SdlAudioBackend::Impl {
    std::unordered_map<ChunkKey, CachedChunk, ChunkKeyHash> chunks;
    std::array<uint32_t, kChannels> generation{};
    uint64_t plays = 0;

    ~Impl() {
        Mix_HaltChannel(-1);
        for (auto& [key, cached] : chunks) Mix_FreeChunk(cached.chunk);
        chunks.clear();
        Mix_CloseAudio();
        gOpen = false;
    }

    // The channel of a voice id that still names the sound it started, else -1.
    int ChannelOf(int voice) const {
        if (voice <= 0) return -1;
        const int channel = voice & (kChannels - 1);
        const uint32_t gen = static_cast<uint32_t>(voice) >> kChannelBits;
        return generation[static_cast<size_t>(channel)] == gen ? channel : -1;
    }

    Mix_Chunk* ChunkFor(const core::SoundClip& clip, float pitch) {
        const int cents = PitchCents(pitch);
        const std::vector<float>& samples = clip.Samples();
        const ChunkKey key{&clip, samples.data(), samples.size(), clip.sampleRate, cents};
        auto it = chunks.find(key);
        if (it == chunks.end()) {
            if (chunks.size() >= kMaxChunks) Trim();
            CachedChunk cached;
            cached.pcm = ResampleToStereoS16(clip, static_cast<float>(cents) / 100, 1.0f);
            if (cached.pcm.empty()) return nullptr;
            cached.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(cached.pcm.data()),
                                             static_cast<Uint32>(cached.pcm.size() * 2));
            if (cached.chunk == nullptr) return nullptr;
            it = chunks.emplace(key, std::move(cached)).first;
        }
        it->second.lastUse = ++plays;
        return it->second.chunk;
    }

    void Trim() {
        std::vector<Mix_Chunk*> busy;
        for (int c = 0; c < kChannels; ++c)
            if (Mix_Playing(c)) busy.push_back(Mix_GetChunk(c));
        std::vector<std::pair<uint64_t, ChunkKey>> idle;
        for (const auto& [key, cached] : chunks)
            if (std::find(busy.begin(), busy.end(), cached.chunk) == busy.end())
                idle.emplace_back(cached.lastUse, key);
        std::sort(idle.begin(), idle.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        const size_t target = kMaxChunks * 3 / 4;
        for (const auto& [lastUse, key] : idle) {
            if (chunks.size() <= target) break;
            auto it = chunks.find(key);
            Mix_FreeChunk(it->second.chunk);
            chunks.erase(it);
        }
    }
};

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlAudioBackend::~SdlAudioBackend() = default;

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Create(std::string& error) {
    if (gOpen.exchange(true)) {
        error = "the sound device is already open";
        return nullptr;
    }
    // No format changes allowed: SDL converts for the hardware, so chunks are always
    // 44100 Hz stereo S16 as the resampler makes them.
    int opened = 0;
    {
        QuietStderr quiet;
        opened = Mix_OpenAudioDevice(kOutputRate, AUDIO_S16SYS, 2, 1024, nullptr, 0);
    }
    if (opened != 0) {
        error = std::string("could not open the sound device: ") + Mix_GetError();
        gOpen = false;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();  // from here on it closes the device if we fail
    if (Mix_AllocateChannels(kChannels) != kChannels) {
        error = std::string("could not get ") + std::to_string(kChannels) +
                " sound channels: " + Mix_GetError();
        return nullptr;
    }
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

int SdlAudioBackend::Play(const core::SoundClip& clip, float volume, float pitch, bool loop) {
    // Look for a free voice first so its volume is set before the first sample plays.
    int channel = -1;
    for (int c = 0; c < kChannels; ++c) {
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return 0;
    Mix_Chunk* chunk = impl_->ChunkFor(clip, pitch);
    if (chunk == nullptr) return 0;

    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;

    uint32_t& gen = impl_->generation[static_cast<size_t>(channel)];
    gen = gen % kMaxGeneration + 1;
    return static_cast<int>((gen << kChannelBits) | static_cast<uint32_t>(channel));
}

void SdlAudioBackend::SetVolume(int voice, float volume) {
    const int channel = impl_->ChannelOf(voice);
    if (channel < 0 || !Mix_Playing(channel)) return;
    Mix_Volume(channel, MixVolume(volume));
}

void SdlAudioBackend::Stop(int voice) {
    const int channel = impl_->ChannelOf(voice);
    if (channel < 0 || !Mix_Playing(channel)) return;
    Mix_HaltChannel(channel);
}

void SdlAudioBackend::SetPaused(bool paused) {
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

SdlAudioBackend::State SdlAudioBackend::DeviceState() const {
#ifdef __EMSCRIPTEN__
    // SDL keeps its audio context in Module.SDL2; the browser holds it suspended until a gesture.
    // clang-format off
    const int state = EM_ASM_INT({
        const context = Module.SDL2 && Module.SDL2.audioContext;
        if (!context) return 0;
        return context.state === 'running' ? 2 : 1;
    });
    // clang-format on
    return state == 2 ? State::Running : state == 1 ? State::Suspended : State::None;
#else
    return State::Running;
#endif
}

bool SdlAudioBackend::IsPlaying(int voice) const {
    const int channel = impl_->ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

size_t SdlAudioBackend::CachedChunkCount() const {
    return impl_->chunks.size();
}

}  // namespace platform
