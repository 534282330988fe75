/*
 * Paints the icon by sampling a picture defined in unit coordinates, so the same shapes serve
 * every size. drawAppIcon takes a grid of samples in each pixel, sampleAt gives each one the
 * colour of the frontmost shape there, and the averages become RGBA bytes. No state is kept
 * between calls.
 */
#include "frontend/sdl/system/AppIcon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelk::window {

namespace {

struct Rgb {
    float r, g, b;
};
struct Vec {
    float x, y;
};

// The picture in unit coordinates (0..1, y down).
constexpr float inset = 0.04f, cornerRadius = 0.2f;
constexpr Rgb backgroundTop{0.10f, 0.13f, 0.26f}, backgroundBottom{0.05f, 0.06f, 0.14f};
constexpr Rgb topFace{0.62f, 0.95f, 0.96f}, leftFace{0.33f, 0.74f, 0.79f},
    rightFace{0.18f, 0.47f, 0.56f}, tile{1.0f, 0.86f, 0.42f};

// Inside a convex polygon given clockwise on screen (y down).
template <std::size_t N> bool inside(const std::array<Vec, N>& polygon, Vec p) {
    for (std::size_t i = 0; i < N; ++i) {
        const Vec a = polygon[i], b = polygon[(i + 1) % N];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) {
            return false;
        }
    }
    return true;
}

// Compares the distance from an inner square, of half side 0.26, with the corner radius. At (0.06,
// 0.06) both offsets are 0.18, about 0.25 from the inner corner, so the point is outside; at (0.5,
// 0.05) the distance is 0.19, inside.
bool inRoundedSquare(Vec p) {
    const float half = 0.5f - inset;
    const float qx = std::abs(p.x - 0.5f) - (half - cornerRadius);
    const float qy = std::abs(p.y - 0.5f) - (half - cornerRadius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) <= cornerRadius;
}

// An isometric box: the three visible faces of a cube centred at (cx, cy), and the flat tile
// it rests on.
struct Shapes {
    std::array<Vec, 4> top, left, right, tile;
};

Shapes shapes() {
    // s is the cube's edge length, and k, the cosine of 30 degrees, gives the sideways reach of a
    // slanted edge.
    constexpr float s = 0.24f, cx = 0.5f, cy = 0.5f, k = 0.8660254f;
    const Vec up{cx, cy - s}, upRight{cx + k * s, cy - s / 2}, centre{cx, cy},
        upLeft{cx - k * s, cy - s / 2}, down{cx, cy + s}, downRight{cx + k * s, cy + s / 2},
        downLeft{cx - k * s, cy + s / 2};
    constexpr float t = 0.36f, ty = cy + s * 0.98f;
    return Shapes{
        {up, upRight, centre, upLeft},
        {upLeft, centre, down, downLeft},
        {centre, upRight, downRight, down},
        {Vec{cx, ty - t / 2}, Vec{cx + k * t, ty}, Vec{cx, ty + t / 2}, Vec{cx - k * t, ty}},
    };
}

struct Sample {
    Rgb colour{0, 0, 0};
    bool covered = false;
};

// The order of the tests is the stacking order: the tile reaches up behind the cube, so the faces
// must be tried first.
Sample sampleAt(const Shapes& shape, Vec p) {
    if (!inRoundedSquare(p)) {
        return {};
    }
    if (inside(shape.top, p)) {
        return {topFace, true};
    }
    if (inside(shape.left, p)) {
        return {leftFace, true};
    }
    if (inside(shape.right, p)) {
        return {rightFace, true};
    }
    if (inside(shape.tile, p)) {
        return {tile, true};
    }
    // 0 at the square's top edge (y 0.04) and 1 at its bottom edge (y 0.96).
    const float t = std::clamp((p.y - inset) / (1 - 2 * inset), 0.0f, 1.0f);
    return {{backgroundTop.r + (backgroundBottom.r - backgroundTop.r) * t,
             backgroundTop.g + (backgroundBottom.g - backgroundTop.g) * t,
             backgroundTop.b + (backgroundBottom.b - backgroundTop.b) * t},
            true};
}

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// A size below 1 is drawn as a single pixel.
std::vector<std::uint8_t> drawAppIcon(int size) {
    size = std::max(size, 1);
    constexpr int grid = 4; // samples per pixel side, for smooth edges
    const Shapes shape = shapes();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    const Vec p{(static_cast<float>(x) + (sx + 0.5f) / grid) / size,
                                (static_cast<float>(y) + (sy + 0.5f) / grid) / size};
                    const Sample s = sampleAt(shape, p);
                    if (s.covered) {
                        r += s.colour.r;
                        g += s.colour.g;
                        b += s.colour.b;
                        ++covered;
                    }
                }
            }
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            // Colour is averaged over the covered samples only, so edges do not darken, and
            // coverage goes to alpha: 4 of 16 samples give 0.25, stored as 64. With none covered,
            // dividing by 1 gives transparent black instead of 0/0.
            const float n = covered > 0 ? static_cast<float>(covered) : 1.0f;
            out[0] = toByte(r / n);
            out[1] = toByte(g / n);
            out[2] = toByte(b / n);
            out[3] = toByte(static_cast<float>(covered) / (grid * grid));
        }
    }
    return pixels;
}

} // namespace zelk::window
