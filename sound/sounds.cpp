/*
 * Builds each clip as a buffer of float samples and hands it to Finish with its name. Short
 * effects compute one sample per pass from an oscillator, a level curve and sometimes filtered
 * noise; melodic ones mix whole notes into the buffer with AddNote. Phases, filters and noise
 * generators carry state from one sample to the next, so each loop must run forward from sample 0
 * and step them once per sample. Music layers melody, bass, pad and percussion in one buffer,
 * wrapping what runs past the end back to the start.
 */
#include "sound/sounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "sound/synth.hpp"

namespace sound {

namespace {

using core::kTwoPi;
using synth::Count;
using synth::Finish;
using synth::HighPass;
using synth::kRate;
using synth::LowPass;
using synth::Noise;
using synth::Samples;
using synth::Seconds;

// Note 69 is 440 Hz and twelve steps double it: 81 gives 880 Hz, 57 gives 220 Hz.
float MidiToHz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12);
}

// ---- oscillators (phase in cycles) ----

// Table lookups keep the ~15 s music loop quick to build.
constexpr int kTableSize = 2048;
using Table = std::array<float, kTableSize + 1>;

// Samples one full cycle of `f`, given in radians. The extra last entry repeats the cycle's start,
// so Lookup can read one past the last step without wrapping.
template <class F>
Table MakeTable(F f) {
    Table t{};
    for (int i = 0; i <= kTableSize; ++i) t[i] = f(kTwoPi * static_cast<float>(i) / kTableSize);
    return t;
}

// Keeps the fraction of a phase; cheaper than std::floor in the inner loops.
float Wrap(float p) {
    // The cast truncates toward zero, so a negative phase leaves a negative remainder: -0.25 stays
    // -0.25 here and becomes 0.75 on the next line.
    p -= static_cast<float>(static_cast<int>(p));
    return p < 0 ? p + 1 : p;
}

float Lookup(const Table& t, float p) {
    p = Wrap(p);
    const float x = p * kTableSize;
    // A tiny negative phase can round up to exactly 1 in Wrap, making x 2048. The clamp keeps i at
    // 2047, so i + 1 is still the table's last entry.
    const int i = std::min(static_cast<int>(x), kTableSize - 1);
    // Blends the two neighbouring entries: phase 0.1 gives x = 204.8, so the result lies 0.8 of
    // the way from entry 204 to entry 205.
    return t[i] + (t[i + 1] - t[i]) * (x - static_cast<float>(i));
}

// Close to the exact sine and quick in the music's long loops.
float TableSine(float p) {
    static const Table kSine = MakeTable([](float a) { return std::sin(a); });
    return Lookup(kSine, p);
}
// Runs from -1 at phase 0 through 0 at 0.25 to 1 at 0.5 and back. Unlike the sine it does not
// start at zero, so a level that rises from 0 is what avoids a click.
float Triangle(float p) {
    p = Wrap(p);
    return 1 - 4 * std::fabs(p - 0.5f);
}
// A rounded square: warm rather than buzzy.
float SoftSquare(float p) {
    static const Table kSoft =
        MakeTable([](float a) { return std::tanh(3 * std::sin(a)) / std::tanh(3.0f); });
    return Lookup(kSoft, p);
}

// Adds the second and third harmonics; Lookup wraps the multiplied phases. The weights sum to
// 1.42, so the result can pass 1, while those of Chirp and Lead sum to 1.
float Bright(float p) {
    return TableSine(p) + 0.3f * TableSine(2 * p) + 0.12f * TableSine(3 * p);
}
float Chirp(float p) {
    return 0.6f * Triangle(p) + 0.4f * TableSine(p);
}
float Lead(float p) {
    return 0.65f * Triangle(p) + 0.25f * TableSine(p) + 0.1f * SoftSquare(p);
}

// Phase that stays continuous while the frequency moves.
struct Phase {
    // Counted in cycles and wrapped to stay near 0 to 1, which keeps float precision over long
    // notes. Step returns the phase before advancing it, so the first sample is at 0; at 44100
    // samples a second, 441 Hz adds 0.01 each time.
    float p = 0;
    float Step(float hz) {
        const float now = p;
        p += hz * (1.0f / kRate);
        if (p >= 1 || p < 0) p = Wrap(p);
        return now;
    }
};

// Quick rise then exponential fall.
float Pluck(float t, float attack, float decayPerSecond) {
    // Reaches 1 exactly at `attack`, where the exponential takes over without a jump. A decay of
    // 16 brings it down to about 37% after a further 1/16 s.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) * decayPerSecond);
}

// Exponential glide from `from` to `to` over `duration` seconds.
float Glide(float t, float duration, float from, float to) {
    // Moves by equal ratios, so halfway from 120 to 42 Hz is about 71 Hz, not 81. Both ends must
    // be positive and the duration above zero; after the duration it stays at `to`.
    const float k = std::clamp(t / duration, 0.0f, 1.0f);
    return from * std::pow(to / from, k);
}

// A note's loudness: attack, decay toward a sustain level, then a release after it ends.
struct Envelope {
    // Attack and release are straight ramps in seconds; sustain is a fraction of the peak. With a
    // decay of 0 the note holds its peak whatever the sustain.
    float attack = 0.005f;
    float decay = 8;  // per second
    float sustain = 0;
    float release = 0.03f;
};

// Adds a tone into `out`; with `wrap` the tail continues from the start (for loops). The wave is
// a template argument so it inlines into the loop.
template <float (*Wave)(float)>
void AddNote(Samples& out, int start, float length, float hz, float amp, const Envelope& env,
             bool wrap, float vibrato = 0) {
    const int size = static_cast<int>(out.size());
    // The release comes on top of `length`, so a note occupies heldN + releaseN samples. Without
    // `wrap`, whatever passes the end of the buffer is dropped.
    const int heldN = Count(length);
    // At least one sample, so even an attack of 0 starts the note from level 0.
    const int attackN = std::max(1, Count(env.attack));
    const int releaseN = std::max(1, Count(env.release));
    // The decay for one sample. Multiplying by it repeatedly gives the exponential curve without
    // calling std::exp inside the loop.
    const float fall = std::exp(-env.decay / kRate);
    float decayed = 1, held = 0;
    Phase ph, wobble;
    for (int i = 0; i < heldN + releaseN; ++i) {
        int at = start + i;
        if (at >= size) {
            if (!wrap) break;
            at -= size * (at / size);
        }
        float level;
        if (i < heldN) {
            if (i < attackN) {
                held = static_cast<float>(i) / attackN;
            } else {
                held = env.sustain + (1 - env.sustain) * decayed;
                decayed *= fall;
            }
            level = held;
        } else {
            // Fades from the last held level, not from 1, so a note that ends during its attack or
            // decay does not jump.
            level = held * (1 - static_cast<float>(i - heldN) / releaseN);
        }
        float pitch = hz;
        if (vibrato > 0) {
            // Vibrato eases in so short notes stay clean.
            const float depth = vibrato * std::min(1.0f, Seconds(i) / 0.2f);
            // `vibrato` is a fraction of the pitch: 0.006 swings it by 0.6% either way once fully
            // in, and by half that at 0.1 s.
            pitch *= 1 + depth * TableSine(wobble.Step(5.5f));
        }
        out[at] += amp * level * Wave(ph.Step(pitch));
    }
}

}  // namespace

Sound Jump() {
    Samples s(Count(0.13f));
    Phase ph;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        // Climbs from 250 Hz toward 670 Hz, fast at first: about 515 Hz after 0.03 s and 664 Hz at
        // the end of the clip.
        const float hz = 250 + 420 * (1 - std::exp(-t / 0.03f));
        const float wobble = 1 + 0.035f * std::sin(kTwoPi * 28 * t);
        const float p = ph.Step(hz * wobble);
        const float tone = TableSine(p) + 0.22f * TableSine(2 * p) + 0.1f * Triangle(p);
        s[i] = tone * Pluck(t, 0.006f, 16);
    }
    return Finish("jump", std::move(s), 0.7f);
}

Sound Coin() {
    Samples s(Count(0.34f));
    const Envelope first{0.002f, 12, 0.4f, 0.012f};
    const Envelope second{0.002f, 9, 0, 0.02f};
    AddNote<Bright>(s, 0, 0.07f, MidiToHz(83), 0.8f, first, false);
    // Starts as the first note begins its release. Its start, length and release (0.07 + 0.25 +
    // 0.02) add up to the 0.34 s buffer, so lengthening it needs a longer buffer too.
    AddNote<Bright>(s, Count(0.07f), 0.25f, MidiToHz(88), 1.0f, second, false);
    return Finish("coin", std::move(s), 0.65f);
}

Sound Hit() {
    Samples s(Count(0.36f));
    Phase ph;
    Noise noise(0x51a7u);
    LowPass crunchTone(2200), rumble(400);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        const float thud = TableSine(ph.Step(Glide(t, 0.2f, 120, 42))) * Pluck(t, 0.002f, 13);
        // Roughens the crunch by switching it between full and 0.55 strength 55 times a second.
        const float grain = (std::sin(kTwoPi * 55 * t) > 0.2f) ? 1.0f : 0.55f;
        // Drawn once and fed to both filters, so crunch and body come from the same burst of
        // noise.
        const float raw = noise.Next();
        const float crunch = crunchTone.Step(raw) * grain * Pluck(t, 0.001f, 26);
        const float body = rumble.Step(raw) * Pluck(t, 0.004f, 18);
        s[i] = thud + 1.6f * crunch + 1.2f * body;
    }
    return Finish("hit", std::move(s), 0.8f);
}

Sound Fall() {
    constexpr float kLength = 0.75f;
    Samples s(Count(kLength));
    Phase ph;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        const float hz = Glide(t, kLength, 1150, 260) * (1 + 0.02f * std::sin(kTwoPi * 7 * t));
        const float p = ph.Step(hz);
        // Rises over 0.03 s while a straight fall brings it to 0.45 at the end. Glide and fall
        // both use kLength, so they stay in step if the length changes.
        const float level = std::min(1.0f, t / 0.03f) * (1 - 0.55f * t / kLength);
        s[i] = (TableSine(p) + 0.08f * TableSine(2 * p)) * level;
    }
    return Finish("fall", std::move(s), 0.55f);
}

Sound Zap() {
    constexpr float kLength = 0.45f;
    Samples s(Count(kLength));
    Phase a, b;
    Noise noise(0x2a9u);
    HighPass hiss(3000);
    LowPass soften(5000);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        const float hz = Glide(t, kLength * 0.9f, 180, 1500);
        // The second wave runs 1.2% sharp, so the pair beats faster as the sweep rises: about 2
        // times a second at 180 Hz, 18 at 1500 Hz.
        const float buzz = SoftSquare(a.Step(hz)) + SoftSquare(b.Step(hz * 1.012f));
        const float crackle = 0.55f + 0.45f * std::sin(kTwoPi * 36 * t);
        const float sparks = hiss.Step(noise.Next()) * 0.5f;
        const float level = std::min(1.0f, t / 0.015f) * std::min(1.0f, (kLength - t) / 0.08f);
        // Filtered after the level is applied, so the buzz, the sparks and the edges of the
        // crackle are all softened together.
        s[i] = soften.Step((0.5f * buzz * crackle + sparks) * level);
    }
    return Finish("zap", std::move(s), 0.6f);
}

Sound Perfect() {
    Samples s(Count(0.6f));
    // Each bell: the note plus a faster-fading inharmonic partial for the glassy ring.
    const Envelope body{0.002f, 8, 0, 0.04f};
    const Envelope ring{0.002f, 16, 0, 0.03f};
    const int notes[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k) {
        const int start = Count(0.05f * static_cast<float>(k));
        // Each bell starts 0.05 s later and is 0.05 s shorter, so all four begin their release
        // together at 0.42 s.
        const float length = 0.42f - 0.05f * static_cast<float>(k);
        const float hz = MidiToHz(notes[k]);
        AddNote<TableSine>(s, start, length, hz, 0.7f, body, false);
        AddNote<TableSine>(s, start, length, hz * 2.76f, 0.25f, ring, false);
    }
    // Shimmer on top.
    Phase ph;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        const float trem = 0.5f + 0.5f * std::sin(kTwoPi * 18 * t);
        // 4186 Hz is two octaves above the first bell (note 84, about 1046.5 Hz), so the shimmer
        // stays in tune with the chime.
        s[i] += 0.12f * TableSine(ph.Step(4186)) * trem * Pluck(t, 0.03f, 7);
    }
    return Finish("perfect", std::move(s), 0.6f);
}

Sound Bounce() {
    Samples s(Count(0.06f));
    Phase ph;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        // The fast decay leaves under 2% of the level by the end of the 0.06 s clip.
        s[i] = Triangle(ph.Step(Glide(t, 0.05f, 950, 700))) * Pluck(t, 0.0015f, 70);
    }
    return Finish("bounce", std::move(s), 0.45f);
}

Sound Boulder() {
    constexpr float kLength = 0.62f;
    Samples s(Count(kLength));
    Noise noise(0xb01du), wobbleNoise(0x77u);
    LowPass lowA(160), lowB(160), roll(10);
    Phase ph;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        // Two equal filters in a row cut the highs more steeply than one.
        const float grumble = lowB.Step(lowA.Step(noise.Next()));
        // Slow random swells from a second generator, independent of the grumble. The absolute
        // value keeps them positive, so the level factor does not drop below 0.6.
        const float bumps = 0.6f + 8.0f * std::fabs(roll.Step(wobbleNoise.Next()));
        const float tone = TableSine(ph.Step(46 + 6 * std::sin(kTwoPi * 3 * t)));
        const float level = std::min(1.0f, t / 0.06f) * std::min(1.0f, (kLength - t) / 0.18f);
        s[i] = (6 * grumble * bumps + 0.35f * tone) * level;
    }
    return Finish("boulder", std::move(s), 0.75f);
}

Sound CountTick() {
    Samples s(Count(0.03f));
    Phase ph;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        s[i] = TableSine(ph.Step(2300)) * Pluck(t, 0.0008f, 160);
    }
    return Finish("count_tick", std::move(s), 0.4f);
}

Sound Button() {
    Samples s(Count(0.08f));
    Phase ph;
    Noise noise(0xc1cu);
    LowPass soft(4000);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Seconds(static_cast<int>(i));
        const float pop = TableSine(ph.Step(Glide(t, 0.04f, 680, 420))) * Pluck(t, 0.001f, 48);
        // The noise dies much faster than the pop: after 0.01 s it is near 12% of its peak while
        // the pop is still near 65%, so it colours just the start.
        const float tick = soft.Step(noise.Next()) * Pluck(t, 0.0005f, 220);
        s[i] = pop + 0.5f * tick;
    }
    return Finish("button", std::move(s), 0.55f);
}

Sound Catch() {
    Samples s(Count(0.62f));
    const Envelope env{0.004f, 6, 0.35f, 0.05f};
    const int notes[] = {79, 84, 88, 91};
    for (int k = 0; k < 4; ++k) {
        // The first three notes last longer than the 0.075 s between starts and so overlap. The
        // last one ends at 0.225 + 0.34 + 0.05 = 0.615 s, just inside the buffer.
        const float length = k == 3 ? 0.34f : 0.1f;
        AddNote<Chirp>(s, Count(0.075f * static_cast<float>(k)), length, MidiToHz(notes[k]), 0.8f,
                       env, false, k == 3 ? 0.01f : 0);
    }
    return Finish("catch", std::move(s), 0.65f);
}

Sound Music() {
    // 126 beats a minute makes a beat exactly 21000 samples, so the loop closes on a sample.
    constexpr int kBeat = kRate * 60 / 126;
    constexpr int kBars = 8;
    constexpr int kEighth = kBeat / 2;
    Samples s(static_cast<size_t>(kBars) * 4 * kBeat, 0.0f);
    const float beatSeconds = Seconds(kBeat);

    // Chords: C G Am F C F G C (root notes, an octave below the middle).
    static constexpr int kRoots[kBars] = {48, 43, 45, 41, 48, 41, 43, 48};
    static constexpr bool kMinor[kBars] = {false, false, true, false, false, false, false, false};

    // Melody in eighths: a MIDI note, 0 for a rest, -1 to hold the previous note.
    static constexpr int kTune[kBars][8] = {
        {76, 79, 84, -1, 79, 76, 79, -1}, {74, 79, 83, -1, 81, 79, 74, -1},
        {72, 76, 81, -1, 79, 76, 72, 76}, {77, -1, 81, -1, 79, 77, 76, 74},
        {76, 79, 84, -1, 86, 84, 79, -1}, {81, -1, 84, -1, 81, 79, 77, -1},
        {79, 81, 83, -1, 86, -1, 83, -1}, {84, -1, -1, -1, 79, -1, 76, 0}};

    const Envelope lead{0.008f, 5, 0.55f, 0.05f};
    for (int bar = 0; bar < kBars; ++bar) {
        for (int e = 0; e < 8; ++e) {
            const int note = kTune[bar][e];
            if (note <= 0) continue;
            int held = 1;
            // Counts the holds after the note, up to the end of the bar: 84, -1, -1, -1 gives 4
            // eighths, 42000 samples. A hold in a bar's first slot would not extend the previous
            // bar's note.
            for (int k = e + 1; k < 8 && kTune[bar][k] == -1; ++k) ++held;
            const float length = Seconds(kEighth * held) * 0.92f;
            AddNote<Lead>(s, (bar * 8 + e) * kEighth, length, MidiToHz(note), 0.34f, lead, true,
                          0.006f);
        }
    }

    // Bass: root, fifth, octave, fifth on the beats.
    const Envelope bass{0.006f, 4, 0.4f, 0.04f};
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = kRoots[bar];
        const int steps[4] = {root, root + 7, root + 12, root + 7};
        for (int beat = 0; beat < 4; ++beat) {
            AddNote<Triangle>(s, (bar * 4 + beat) * kBeat, beatSeconds * 0.8f,
                              MidiToHz(steps[beat]), 0.3f, bass, true);
        }
    }

    // Soft pad holding each chord.
    const Envelope pad{0.18f, 0, 1, 0.25f};
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = kRoots[bar] + 12;
        // Bar 3 (root 45, minor) gives 57, 60, 64; bar 1 (root 48, major) gives 60, 64, 67.
        const int chord[3] = {root, root + (kMinor[bar] ? 3 : 4), root + 7};
        for (int n : chord) {
            // The release of 0.25 s starts 0.2 s before the bar ends, so each chord overlaps the
            // next by 0.05 s. In the last bar that tail wraps onto the start of the loop.
            AddNote<TableSine>(s, bar * 4 * kBeat, beatSeconds * 4 - 0.2f, MidiToHz(n), 0.045f, pad,
                               true);
        }
    }

    // Percussion: kick on 1 and 3, a light snare on 2 and 4, hats on the off-beats. Each hit
    // is made once and laid down wherever it plays.
    Noise noise(0x6d75u);
    Samples kick(Count(0.16f)), snare(Count(0.12f)), hat(Count(0.04f));
    {
        Phase ph;
        for (size_t i = 0; i < kick.size(); ++i) {
            const float t = Seconds(static_cast<int>(i));
            // The last factor fades the final 0.03 s to nothing. Its 0.16 repeats the buffer
            // length above, so the two must change together; snare and hat follow the same
            // pattern.
            kick[i] = 0.4f * TableSine(ph.Step(Glide(t, 0.08f, 130, 48))) * Pluck(t, 0.003f, 24) *
                      std::min(1.0f, (0.16f - t) / 0.03f);
        }
        LowPass band(3500);
        HighPass cut(600);
        for (size_t i = 0; i < snare.size(); ++i) {
            const float t = Seconds(static_cast<int>(i));
            snare[i] = 0.12f * cut.Step(band.Step(noise.Next())) * Pluck(t, 0.002f, 30) *
                       std::min(1.0f, (0.12f - t) / 0.02f);
        }
        // The hat continues the generator where the snare left off, so changing the snare's length
        // also changes the hat's noise.
        HighPass fizz(6000);
        for (size_t i = 0; i < hat.size(); ++i) {
            const float t = Seconds(static_cast<int>(i));
            hat[i] = 0.05f * fizz.Step(noise.Next()) * Pluck(t, 0.001f, 90) *
                     std::min(1.0f, (0.04f - t) / 0.01f);
        }
    }
    const size_t size = s.size();
    auto lay = [&](const Samples& hit, size_t at) {
        // The remainder carries a hit that runs past the end back to the start, as AddNote does
        // with `wrap`.
        for (size_t i = 0; i < hit.size(); ++i) s[(at + i) % size] += hit[i];
    };
    for (int beat = 0; beat < kBars * 4; ++beat) {
        const size_t at = static_cast<size_t>(beat) * kBeat;
        // Beats count from 0, so the even ones are 1 and 3 of each bar.
        lay(beat % 2 == 0 ? kick : snare, at);
        lay(hat, at + kEighth);
    }
    return Finish("music", std::move(s), 0.45f, false);
}

}  // namespace sound
