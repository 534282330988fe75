#pragma once
// The game's sounds, made by code at start-up: a looping background tune and short effects.
// 16-bit stereo at 44.1 kHz, ready to hand to the mixer. Deterministic: the same samples on
// every start.
//
// One style for every effect: short soft-square notes on the tune's A-minor scale, rising for
// what goes well (turn, jump up, coin, level-up, purchase, reward), falling for what does not
// (jump down, refused press, game over). Headroom is part of the design: the tune peaks at
// musicPeak and every effect at effectPeak, and the device plays at most maxEffectVoices
// effects at once, so the loudest possible mix stays below full scale.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::window {

inline constexpr int synthRate = 44100;

inline constexpr float musicPeak = 0.3f;
inline constexpr float effectPeak = 0.22f;
inline constexpr int maxEffectVoices = 3;
static_assert(musicPeak + effectPeak * maxEffectVoices < 1.0f, "the mix must not clip");

enum class Sound {
    Music,
    Coin,
    PowerUp,
    JumpUp,
    JumpDown,
    Turn,
    Refused,
    GameOver,
    Click,
    LevelUp,
    Purchase,
    Reward,
    Count
};

// Interleaved left/right samples. Once `stop` turns true the music ends part-way and comes
// back empty (a worker making it for a device that is closing).
std::vector<std::int16_t> synthesise(Sound sound, const std::atomic<bool>* stop = nullptr);

// The sound for a clip name the scene uses ("music", "coin", "powerUp"...), by keyword;
// Count when no sound fits.
Sound soundForClip(std::string_view clip);

} // namespace zelk::window
