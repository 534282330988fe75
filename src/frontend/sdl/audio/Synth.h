#pragma once
// The game's sounds, made by code at start-up: a looping background tune and short effects.
// 16-bit stereo at 44.1 kHz, ready to hand to the mixer. Deterministic: the same samples on
// every start.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::window {

inline constexpr int synthRate = 44100;

enum class Sound { Music, Coin, PowerUp, Jump, Turn, GameOver, Click, LevelUp, Count };

// Interleaved left/right samples. Once `stop` turns true the music ends part-way and comes
// back empty (a worker making it for a device that is closing).
std::vector<std::int16_t> synthesise(Sound sound, const std::atomic<bool>* stop = nullptr);

// The sound for a clip name the scene uses ("music", "coin", "powerUp"...), by keyword;
// Count when no sound fits.
Sound soundForClip(std::string_view clip);

} // namespace zelk::window
