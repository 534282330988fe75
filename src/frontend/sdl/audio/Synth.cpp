#include "frontend/sdl/audio/Synth.h"

#include "frontend/sdl/Keywords.h"

#include <algorithm>
#include <cmath>

namespace zelk::window {

namespace {

constexpr float twoPi = 6.2831853f;

float noteHz(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// Mono mix buffer, converted to stereo 16-bit at the end.
struct Track {
    std::vector<float> left, right;
    explicit Track(float seconds)
        : left(static_cast<std::size_t>(seconds * synthRate)), right(left.size()) {}

    // A note with an attack-decay envelope; `shape` 0 sine .. 1 soft square; `pan` -1..1.
    // The decay exp(-3.5 t / length) is a running product, and a note that keeps its pitch
    // turns its sine by a fixed rotation each sample; both run in double, so over a note of
    // some 90,000 samples they drift far less than a float phase does.
    void note(float start, float length, float hz, float gain, float shape, float pan = 0,
              float attack = 0.005f, float slideTo = 0) {
        const std::size_t first = static_cast<std::size_t>(start * synthRate);
        const std::size_t count = static_cast<std::size_t>(length * synthRate);
        const float l = gain * std::sqrt(0.5f * (1 - pan)), r = gain * std::sqrt(0.5f * (1 + pan));
        const double decayStep = std::exp(-3.5 / (static_cast<double>(length) * synthRate));
        double decay = 1;
        const double turn = twoPi * hz / synthRate;
        const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
        double sine = 0, cosine = 1; // sin and cos of the phase, before the first step
        float phase = 0;             // for a sliding pitch
        for (std::size_t i = 0; i < count && first + i < left.size(); ++i) {
            const float t = static_cast<float>(i) / synthRate;
            float s;
            if (slideTo > 0) {
                const float f = hz + (slideTo - hz) * (t / length);
                phase += twoPi * f / synthRate;
                if (phase > twoPi) {
                    phase -= twoPi;
                }
                s = std::sin(phase);
            } else {
                const double nextSine = sine * cosTurn + cosine * sinTurn;
                cosine = cosine * cosTurn - sine * sinTurn;
                sine = nextSine;
                s = static_cast<float>(sine);
            }
            const float square = std::tanh(s * 4.0f) * 0.8f;
            const float v = s + (square - s) * shape;
            const float env = std::min(1.0f, t / attack) * static_cast<float>(decay) *
                              std::min(1.0f, (length - t) * 200.0f);
            decay *= decayStep;
            left[first + i] += v * env * l;
            right[first + i] += v * env * r;
        }
    }

    std::vector<std::int16_t> finish(float peak) const {
        float loudest = 1e-6f;
        for (std::size_t i = 0; i < left.size(); ++i) {
            loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
        }
        const float k = peak * 32767.0f / loudest;
        std::vector<std::int16_t> out(left.size() * 2);
        for (std::size_t i = 0; i < left.size(); ++i) {
            out[2 * i] = static_cast<std::int16_t>(std::lround(left[i] * k));
            out[2 * i + 1] = static_cast<std::int16_t>(std::lround(right[i] * k));
        }
        return out;
    }
};

std::vector<std::int16_t> music(const std::atomic<bool>* stop) {
    // Eight bars at 112 beats a minute over A minor, F, C, G (twice), with a bass, soft
    // chords and an arpeggio; it loops without a seam because every note ends inside the loop.
    constexpr float beat = 60.0f / 112.0f;
    constexpr int bars = 8;
    Track track(beat * 4 * bars);
    const int roots[4] = {57, 53, 48, 55}; // A3 F3 C3 G3
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    for (int bar = 0; bar < bars; ++bar) {
        const int c = bar % 4;
        const float barStart = bar * 4 * beat;
        for (int b = 0; b < 4 && !stopped(); ++b) {
            track.note(barStart + b * beat, beat * 0.9f, noteHz(roots[c] - 12), 0.55f, 0.35f, 0,
                       0.01f);
        }
        for (int k = 0; k < 3 && !stopped(); ++k) {
            track.note(barStart, beat * 3.9f, noteHz(chords[c][k]), 0.12f, 0.1f, (k - 1) * 0.5f,
                       0.08f);
        }
        for (int step = 0; step < 8 && !stopped(); ++step) {
            const int n = chords[c][arpeggio[step]] + 12 + (bar >= 4 && step % 4 == 3 ? 12 : 0);
            track.note(barStart + step * beat * 0.5f, beat * 0.45f, noteHz(n), 0.18f, 0.6f,
                       step % 2 ? 0.35f : -0.35f);
        }
    }
    if (stopped()) {
        return {};
    }
    return track.finish(musicPeak);
}

} // namespace

std::vector<std::int16_t> synthesise(Sound sound, const std::atomic<bool>* stop) {
    switch (sound) {
    case Sound::Music:
        return music(stop);
    case Sound::Coin: {
        Track t(0.32f);
        t.note(0.0f, 0.08f, noteHz(83), 0.5f, 0.7f);
        t.note(0.07f, 0.25f, noteHz(88), 0.5f, 0.7f);
        return t.finish(effectPeak);
    }
    case Sound::PowerUp: {
        Track t(0.6f);
        const int steps[6] = {60, 64, 67, 72, 76, 79};
        for (int i = 0; i < 6; ++i) {
            t.note(i * 0.07f, 0.18f, noteHz(steps[i]), 0.4f, 0.5f, (i % 2 ? 0.3f : -0.3f));
        }
        t.note(0.0f, 0.6f, noteHz(48), 0.3f, 0.2f, 0, 0.01f, noteHz(72));
        return t.finish(effectPeak);
    }
    case Sound::JumpUp: {
        Track t(0.22f);
        t.note(0, 0.22f, noteHz(69), 0.5f, 0.45f, 0, 0.003f, noteHz(81)); // A4 up to A5
        return t.finish(effectPeak);
    }
    case Sound::JumpDown: {
        Track t(0.22f);
        t.note(0, 0.22f, noteHz(81), 0.5f, 0.45f, 0, 0.003f, noteHz(69)); // A5 down to A4
        return t.finish(effectPeak);
    }
    case Sound::Turn: {
        Track t(0.12f);
        t.note(0, 0.05f, noteHz(76), 0.5f, 0.4f, -0.2f);
        t.note(0.045f, 0.07f, noteHz(81), 0.5f, 0.4f, 0.2f);
        return t.finish(effectPeak);
    }
    case Sound::Refused: {
        // Two low, dull beats: the bar is empty, nothing happened.
        Track t(0.2f);
        t.note(0, 0.08f, noteHz(45), 0.5f, 0.9f);
        t.note(0.1f, 0.09f, noteHz(44), 0.5f, 0.9f);
        return t.finish(effectPeak);
    }
    case Sound::GameOver: {
        Track t(1.0f);
        const int steps[3] = {67, 63, 58};
        for (int i = 0; i < 3; ++i) {
            t.note(i * 0.22f, 0.4f, noteHz(steps[i]), 0.5f, 0.5f);
        }
        t.note(0.0f, 1.0f, noteHz(46), 0.3f, 0.2f, 0, 0.01f, noteHz(34));
        return t.finish(effectPeak);
    }
    case Sound::Click: {
        Track t(0.05f);
        t.note(0, 0.05f, noteHz(84), 0.5f, 0.2f);
        return t.finish(effectPeak * 0.8f);
    }
    case Sound::LevelUp: {
        Track t(0.7f);
        const int steps[4] = {69, 72, 76, 81}; // A C E A
        for (int i = 0; i < 4; ++i) {
            t.note(i * 0.1f, 0.3f, noteHz(steps[i]), 0.45f, 0.55f);
        }
        return t.finish(effectPeak);
    }
    case Sound::Purchase: {
        // The coin's two notes, then a bright chord: coins spent, something gained.
        Track t(0.6f);
        t.note(0.0f, 0.07f, noteHz(83), 0.45f, 0.7f);
        t.note(0.06f, 0.1f, noteHz(88), 0.45f, 0.7f);
        const int chord[3] = {72, 76, 81};
        for (int i = 0; i < 3; ++i) {
            t.note(0.15f, 0.45f, noteHz(chord[i]), 0.3f, 0.4f, (i - 1) * 0.4f);
        }
        return t.finish(effectPeak);
    }
    case Sound::Reward: {
        // A cascade of coin notes climbing the scale: a shower of coins.
        Track t(0.7f);
        const int steps[6] = {76, 79, 81, 84, 88, 93};
        for (int i = 0; i < 6; ++i) {
            t.note(i * 0.08f, 0.2f, noteHz(steps[i]), 0.45f, 0.7f, (i % 2 ? 0.35f : -0.35f));
        }
        return t.finish(effectPeak);
    }
    case Sound::Count:
        break;
    }
    return {};
}

Sound soundForClip(std::string_view clip) {
    if (containsAnyNoCase(clip, {"music", "bgm", "theme", "song"})) {
        return Sound::Music;
    }
    if (containsAnyNoCase(clip, {"coin"})) {
        return Sound::Coin;
    }
    if (containsAnyNoCase(clip, {"power", "boost", "charge", "diamond"})) {
        return Sound::PowerUp;
    }
    if (containsAnyNoCase(clip, {"level"})) {
        return Sound::LevelUp;
    }
    if (containsAnyNoCase(clip, {"jumpdown", "jump_down", "drop"})) {
        return Sound::JumpDown;
    }
    if (containsAnyNoCase(clip, {"jump"})) {
        return Sound::JumpUp;
    }
    if (containsAnyNoCase(clip, {"refuse", "empty", "deny"})) {
        return Sound::Refused;
    }
    if (containsAnyNoCase(clip, {"purchase", "buy", "unlock"})) {
        return Sound::Purchase;
    }
    if (containsAnyNoCase(clip, {"reward", "payout"})) {
        return Sound::Reward;
    }
    if (containsAnyNoCase(clip, {"turn"})) {
        return Sound::Turn;
    }
    if (containsAnyNoCase(clip, {"over", "death", "die", "fall", "lose"})) {
        return Sound::GameOver;
    }
    if (containsAnyNoCase(clip, {"click", "button", "tap"})) {
        return Sound::Click;
    }
    return Sound::Count;
}

} // namespace zelk::window
