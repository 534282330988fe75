/*
 * Turns a sprite name into something to draw, and an icon into a coverage mask. An icon is a
 * signed distance function over a unit square: negative inside the shape, zero on its outline,
 * positive outside. Small primitives give those distances, unite, cut and intersect combine them,
 * and iconDistance picks the combination for one icon. rasteriseIcon samples iconDistance once per
 * pixel and turns the distance near the outline into a soft edge. spriteArt is separate from the
 * drawing: it runs a fixed sequence of keyword tests in which the first hit decides, so the order
 * of the tests is part of the result.
 */
#include "frontend/sdl/ui/Icons.h"

#include "frontend/sdl/Keywords.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelk::window {

namespace {

// --- Drawing with signed distances, in a unit square (x right, y down). ---

struct V2 {
    float x, y;
};
V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
float dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
float len(V2 a) {
    return std::sqrt(dot(a, a));
}

float circle(V2 p, V2 c, float r) {
    return len(p - c) - r;
}
float ring(V2 p, V2 c, float r, float halfWidth) {
    return std::abs(len(p - c) - r) - halfWidth;
}
// The half extents include the rounding: the box is shrunk by round and then grown back by it, so
// the corners soften without the shape getting larger. With half.x 0.09 and round 0.02, a point
// 0.09 right of the centre has dx 0.02 and ends at 0.02 - 0.02 = 0, on the outline.
float box(V2 p, V2 c, V2 half, float round = 0) {
    const float dx = std::abs(p.x - c.x) - half.x + round;
    const float dy = std::abs(p.y - c.y) - half.y + round;
    const float outside = len({std::max(dx, 0.0f), std::max(dy, 0.0f)});
    // At most one of the first two terms is non-zero: outside measures points beyond the shrunk
    // box, and the min term is the negative depth of points within it.
    return outside + std::min(std::max(dx, dy), 0.0f) - round;
}
// Projects p onto the line and clamps to its ends, so a stroke has round caps reaching halfWidth
// past a and b. The two ends must differ, or the projection divides by zero.
float segment(V2 p, V2 a, V2 b, float halfWidth) {
    const V2 pa = p - a, ba = b - a;
    const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
    return len({pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
}
// Keeps the smallest squared distance to the edges and takes one square root at the end. The sign
// comes from counting edge crossings, so the vertices may run either way round and the outline may
// be concave, as the star's is. Neighbouring vertices must differ, because each edge's squared
// length is a divisor.
template <std::size_t N> float polygon(V2 p, const std::array<V2, N>& v) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i by one and starts at the last vertex, so the closing edge is handled like the
    // others.
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const V2 e = v[j] - v[i], w = p - v[i];
        const float h = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
        const V2 b{w.x - e.x * h, w.y - e.y * h};
        d = std::min(d, dot(b, b));
        // An edge flips the sign when p.y lies between its ends and p is on one particular side of
        // it. One end is compared with >= and the other with <, so an outline passing through a
        // vertex level with p is not counted twice there.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}
// The smaller distance wins, so a point inside either shape stays negative.
float unite(float a, float b) {
    return std::min(a, b);
}
// Negating b swaps its inside and outside: the result is negative only for points inside a and
// outside b.
float cut(float a, float b) {
    return std::max(a, -b);
}
float intersect(float a, float b) {
    return std::max(a, b);
}

float speaker(V2 p) {
    return unite(box(p, {0.24f, 0.5f}, {0.09f, 0.11f}, 0.02f),
                 polygon<4>(p, {{{0.26f, 0.39f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {0.26f, 0.61f}}}));
}
// Two rings around one centre, trimmed to arcs on the right. 0.58 - p.x is negative only past x =
// 0.58, which clears the speaker's edge at 0.5, and the last term keeps points within 0.34 of the
// middle height.
float waves(V2 p) {
    const float arcs =
        unite(ring(p, {0.46f, 0.5f}, 0.17f, 0.045f), ring(p, {0.46f, 0.5f}, 0.32f, 0.045f));
    return intersect(arcs, intersect(0.58f - p.x, std::abs(p.y - 0.5f) - 0.34f));
}
float cross(V2 p, V2 c, float r, float w) {
    return unite(segment(p, {c.x - r, c.y - r}, {c.x + r, c.y + r}, w),
                 segment(p, {c.x - r, c.y + r}, {c.x + r, c.y - r}, w));
}
float bell(V2 p) {
    float d = unite(circle(p, {0.5f, 0.42f}, 0.22f), box(p, {0.5f, 0.56f}, {0.22f, 0.14f}));
    d = unite(d, polygon<4>(p, {{{0.2f, 0.72f}, {0.28f, 0.6f}, {0.72f, 0.6f}, {0.8f, 0.72f}}}));
    d = unite(d, circle(p, {0.5f, 0.8f}, 0.07f));
    return unite(d, circle(p, {0.5f, 0.17f}, 0.05f));
}
float slash(V2 p) {
    return segment(p, {0.18f, 0.14f}, {0.82f, 0.86f}, 0.05f);
}
// Ten corners alternate between the outer and inner radius, 36 degrees apart. The first angle is
// minus 90 degrees, which points up because y grows downwards.
float star(V2 p, V2 c, float outer, float inner) {
    std::array<V2, 10> v{};
    for (int i = 0; i < 10; ++i) {
        const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
        const float r = (i % 2 == 0) ? outer : inner;
        v[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    return polygon(p, v);
}
// The shape is written once, pointing left with its tip at x = 0.3. For the right arrow the sample
// point is mirrored about 0.5, so p.x = 0.7 becomes 0.3 and lands on the tip.
float arrow(V2 p, bool left) {
    const float s = left ? 1.0f : -1.0f;
    const V2 q{0.5f + s * (p.x - 0.5f), p.y};
    return unite(segment(q, {0.3f, 0.5f}, {0.74f, 0.5f}, 0.06f),
                 unite(segment(q, {0.3f, 0.5f}, {0.5f, 0.3f}, 0.06f),
                       segment(q, {0.3f, 0.5f}, {0.5f, 0.7f}, 0.06f)));
}

// The cases name every Icon value and there is no default, so a compiler that checks enum switches
// can point out an icon added without a drawing.
float iconDistance(Icon icon, V2 p) {
    switch (icon) {
    case Icon::SoundOn:
        return unite(speaker(p), waves(p));
    case Icon::SoundOff:
        return unite(speaker(p), cross(p, {0.72f, 0.5f}, 0.11f, 0.045f));
    case Icon::BellOn:
        return bell(p);
    case Icon::BellOff:
        // The bell is cut along the slash's own line at twice its half width, 0.1 against 0.05,
        // which leaves a clear gap of 0.05 on both sides of the stroke. The cut line must match
        // the one in slash.
        return unite(cut(bell(p), segment(p, {0.18f, 0.14f}, {0.82f, 0.86f}, 0.1f)), slash(p));
    case Icon::Share: {
        float d = unite(circle(p, {0.7f, 0.25f}, 0.11f), circle(p, {0.3f, 0.5f}, 0.11f));
        d = unite(d, circle(p, {0.7f, 0.75f}, 0.11f));
        d = unite(d, segment(p, {0.3f, 0.5f}, {0.7f, 0.25f}, 0.035f));
        return unite(d, segment(p, {0.3f, 0.5f}, {0.7f, 0.75f}, 0.035f));
    }
    case Icon::Star:
        return star(p, {0.5f, 0.53f}, 0.42f, 0.18f);
    case Icon::Trophy: {
        // 0.2 - p.y is negative below the circle's centre, so only the lower half of the disc
        // remains as the bowl.
        float cup = intersect(circle(p, {0.5f, 0.2f}, 0.3f), 0.2f - p.y);
        cup = unite(cup, box(p, {0.5f, 0.16f}, {0.3f, 0.06f}));
        // The last term keeps what is more than 0.27 from the middle line, so the inner halves of
        // the rings don't show over the cup.
        const float handles = intersect(
            unite(ring(p, {0.22f, 0.3f}, 0.1f, 0.035f), ring(p, {0.78f, 0.3f}, 0.1f, 0.035f)),
            0.27f - std::abs(p.x - 0.5f));
        float d = unite(cup, handles);
        d = unite(d, box(p, {0.5f, 0.62f}, {0.05f, 0.1f}));
        return unite(d, box(p, {0.5f, 0.8f}, {0.2f, 0.07f}, 0.02f));
    }
    case Icon::Podium: {
        // The three steps share a bottom edge at y = 0.86 (0.6 + 0.26, 0.7 + 0.16, 0.76 + 0.1).
        // Changing a height means moving that box's centre too.
        float d = box(p, {0.5f, 0.6f}, {0.12f, 0.26f}, 0.02f);
        d = unite(d, box(p, {0.22f, 0.7f}, {0.12f, 0.16f}, 0.02f));
        d = unite(d, box(p, {0.78f, 0.76f}, {0.12f, 0.1f}, 0.02f));
        return unite(d, star(p, {0.5f, 0.18f}, 0.12f, 0.05f));
    }
    case Icon::Medal: {
        float ribbon =
            polygon<4>(p, {{{0.28f, 0.08f}, {0.44f, 0.08f}, {0.56f, 0.42f}, {0.42f, 0.46f}}});
        ribbon = unite(
            ribbon,
            polygon<4>(p, {{{0.56f, 0.08f}, {0.72f, 0.08f}, {0.58f, 0.46f}, {0.44f, 0.42f}}}));
        const float disc = circle(p, {0.5f, 0.64f}, 0.26f);
        // The ribbon is cut with a radius of 0.3 while the disc has 0.26, so a 0.04 gap separates
        // them in the one-colour mask. The star is a hole in the disc for the same reason.
        return unite(cut(ribbon, circle(p, {0.5f, 0.64f}, 0.3f)),
                     cut(disc, star(p, {0.5f, 0.65f}, 0.15f, 0.07f)));
    }
    case Icon::Pause:
        return unite(box(p, {0.34f, 0.5f}, {0.09f, 0.3f}, 0.04f),
                     box(p, {0.66f, 0.5f}, {0.09f, 0.3f}, 0.04f));
    case Icon::Play:
        return polygon<3>(p, {{{0.28f, 0.18f}, {0.82f, 0.5f}, {0.28f, 0.82f}}});
    case Icon::Coin:
        return unite(
            ring(p, {0.5f, 0.5f}, 0.38f, 0.06f),
            cut(circle(p, {0.5f, 0.5f}, 0.26f), box(p, {0.5f, 0.5f}, {0.05f, 0.15f}, 0.02f)));
    case Icon::Lock: {
        // Only the ring above y = 0.5 is kept. The body starts at 0.44, so the cut ends of the
        // shackle are hidden inside it.
        const float shackle = intersect(ring(p, {0.5f, 0.4f}, 0.18f, 0.055f), p.y - 0.5f);
        const float body = box(p, {0.5f, 0.64f}, {0.28f, 0.2f}, 0.05f);
        return unite(shackle, cut(body, circle(p, {0.5f, 0.62f}, 0.06f)));
    }
    case Icon::Home: {
        const float roof = polygon<3>(p, {{{0.5f, 0.12f}, {0.9f, 0.5f}, {0.1f, 0.5f}}});
        const float walls = box(p, {0.5f, 0.66f}, {0.27f, 0.2f});
        // The door reaches y = 0.87, just past the walls' bottom at 0.86, so the opening goes
        // right through the lower edge.
        return cut(unite(roof, walls), box(p, {0.5f, 0.74f}, {0.08f, 0.13f}));
    }
    case Icon::Restart: {
        // A wedge to the upper right is taken out of the ring to make room for the arrowhead,
        // whose tip at y = 0.24 is level with the ring's top (0.52 - 0.28).
        const float arc = cut(ring(p, {0.5f, 0.52f}, 0.28f, 0.06f),
                              polygon<3>(p, {{{0.5f, 0.52f}, {0.95f, 0.0f}, {0.5f, 0.0f}}}));
        return unite(arc, polygon<3>(p, {{{0.5f, 0.08f}, {0.72f, 0.24f}, {0.5f, 0.38f}}}));
    }
    case Icon::Close:
        return cross(p, {0.5f, 0.5f}, 0.26f, 0.07f);
    case Icon::Cart: {
        float d = polygon<4>(p, {{{0.22f, 0.3f}, {0.86f, 0.3f}, {0.76f, 0.6f}, {0.3f, 0.6f}}});
        d = unite(d, segment(p, {0.08f, 0.2f}, {0.22f, 0.2f}, 0.04f));
        d = unite(d, segment(p, {0.22f, 0.2f}, {0.32f, 0.7f}, 0.04f));
        d = unite(d, segment(p, {0.32f, 0.7f}, {0.78f, 0.7f}, 0.04f));
        return unite(d, unite(circle(p, {0.36f, 0.82f}, 0.07f), circle(p, {0.72f, 0.82f}, 0.07f)));
    }
    case Icon::Video: {
        const float screen = box(p, {0.5f, 0.5f}, {0.4f, 0.28f}, 0.06f);
        return cut(screen, polygon<3>(p, {{{0.42f, 0.36f}, {0.64f, 0.5f}, {0.42f, 0.64f}}}));
    }
    case Icon::Check:
        return unite(segment(p, {0.18f, 0.52f}, {0.4f, 0.74f}, 0.075f),
                     segment(p, {0.4f, 0.74f}, {0.82f, 0.28f}, 0.075f));
    case Icon::ArrowLeft:
        return arrow(p, true);
    case Icon::ArrowRight:
        return arrow(p, false);
    case Icon::Gear: {
        float d = circle(p, {0.5f, 0.5f}, 0.28f);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.7853982f;
            const V2 tip{0.5f + 0.38f * std::cos(a), 0.5f + 0.38f * std::sin(a)};
            d = unite(d, segment(p, {0.5f, 0.5f}, tip, 0.07f));
        }
        // The hole is cut last because the teeth are strokes that start at the centre and would
        // otherwise fill it in.
        return cut(d, circle(p, {0.5f, 0.5f}, 0.12f));
    }
    case Icon::Slash:
        return segment(p, {0.2f, 0.16f}, {0.8f, 0.84f}, 0.065f);
    case Icon::CubeTop:
        // The three cube faces meet at (0.5, 0.5) and share their other edge corners, so drawn in
        // the same rectangle they fit together. Move a shared corner in each face that uses it.
        return polygon(
            p, std::array<V2, 4>{{{0.5f, 0.06f}, {0.9f, 0.28f}, {0.5f, 0.5f}, {0.1f, 0.28f}}});
    case Icon::CubeLeft:
        return polygon(
            p, std::array<V2, 4>{{{0.1f, 0.28f}, {0.5f, 0.5f}, {0.5f, 0.95f}, {0.1f, 0.73f}}});
    case Icon::CubeRight:
        return polygon(
            p, std::array<V2, 4>{{{0.5f, 0.5f}, {0.9f, 0.28f}, {0.9f, 0.73f}, {0.5f, 0.95f}}});
    case Icon::TileTop:
        return polygon(
            p, std::array<V2, 4>{{{0.5f, 0.3f}, {0.96f, 0.52f}, {0.5f, 0.74f}, {0.04f, 0.52f}}});
    case Icon::TileSide:
        // The first three corners are the lower edge of TileTop and the last three are the same
        // edge 0.12 further down, so the side hangs directly under the top.
        return polygon(p, std::array<V2, 6>{{{0.04f, 0.52f},
                                             {0.5f, 0.74f},
                                             {0.96f, 0.52f},
                                             {0.96f, 0.64f},
                                             {0.5f, 0.86f},
                                             {0.04f, 0.64f}}});
    case Icon::Spikes: {
        // Starts farther away than the spikes are from any point of the unit square, so the first
        // unite replaces it.
        float d = 1;
        for (int i = 0; i < 3; ++i) {
            const float x = 0.28f + 0.22f * static_cast<float>(i);
            d = unite(d, polygon(p, std::array<V2, 3>{
                                        {{x - 0.09f, 0.56f}, {x, 0.2f}, {x + 0.09f, 0.56f}}}));
        }
        return d;
    }
    case Icon::Ramp:
        return polygon(p, std::array<V2, 3>{{{0.2f, 0.56f}, {0.8f, 0.56f}, {0.8f, 0.26f}}});
    case Icon::Sink:
        return unite(segment(p, {0.5f, 0.12f}, {0.5f, 0.46f}, 0.05f),
                     unite(segment(p, {0.5f, 0.5f}, {0.36f, 0.34f}, 0.05f),
                           segment(p, {0.5f, 0.5f}, {0.64f, 0.34f}, 0.05f)));
    case Icon::Bolt:
        return unite(segment(p, {0.62f, 0.1f}, {0.36f, 0.52f}, 0.07f),
                     unite(segment(p, {0.36f, 0.52f}, {0.64f, 0.48f}, 0.07f),
                           segment(p, {0.64f, 0.48f}, {0.38f, 0.9f}, 0.07f)));
    case Icon::Hold:
        return unite(circle(p, {0.5f, 0.5f}, 0.16f), ring(p, {0.5f, 0.5f}, 0.33f, 0.04f));
    case Icon::None:
    case Icon::Count:
        break;
    }
    // A whole unit outside the shape, which rasteriseIcon turns into an empty mask.
    return 1;
}

} // namespace

// Labels in the result point at string literals and nothing refers back to spriteName, so the
// result may be kept after the name is gone.
SpriteArt spriteArt(std::string_view spriteName) {
    // The shape pictures go by their own names first: "cube_left" is not the back arrow.
    struct Shape {
        std::string_view name;
        Icon icon;
    };
    // mark_turn has no picture of its own and borrows the right arrow.
    static constexpr Shape shapes[] = {
        {"cube_top", Icon::CubeTop},     {"cube_left", Icon::CubeLeft},
        {"cube_right", Icon::CubeRight}, {"tile_top", Icon::TileTop},
        {"tile_side", Icon::TileSide},   {"mark_spikes", Icon::Spikes},
        {"mark_ramp", Icon::Ramp},       {"mark_sink", Icon::Sink},
        {"mark_hold", Icon::Hold},       {"mark_turn", Icon::ArrowRight},
    };
    for (const Shape& s : shapes) {
        if (containsNoCase(spriteName, s.name)) {
            return {s.icon, {}};
        }
    }
    // Surface words beat the icon words below: "sound_button" is a plain button face with no
    // speaker on it. The result has neither icon nor label, so picture() is false.
    if (containsAnyNoCase(spriteName, {"panel", "button", "tab", "row", "swatch", "strip", "badge",
                                       "background", "face", "frame", "box"})) {
        SpriteArt surface;
        surface.round = containsAnyNoCase(spriteName, {"round", "circle", "pill"});
        return surface;
    }
    if (containsAnyNoCase(spriteName, {"slash"})) {
        return {Icon::Slash, {}};
    }
    // Worked out once for the sound and bell tests. On its own it selects nothing: "music_off"
    // needs the "music" to become SoundOff.
    const bool off = containsAnyNoCase(spriteName, {"off", "mute", "disabled"});
    if (containsAnyNoCase(spriteName, {"sound", "music", "audio", "volume"})) {
        return {off ? Icon::SoundOff : Icon::SoundOn, {}};
    }
    if (containsAnyNoCase(spriteName, {"bell", "notif", "remind"})) {
        return {off ? Icon::BellOff : Icon::BellOn, {}};
    }
    if (containsAnyNoCase(spriteName, {"30"})) {
        return {Icon::None, "30"};
    }
    if (containsAnyNoCase(spriteName, {"60"})) {
        return {Icon::None, "60"};
    }
    // Tested ahead of the word table, so "circle_play" is a round surface and not the play icon.
    if (containsAnyNoCase(spriteName, {"round", "circle"})) {
        SpriteArt surface;
        surface.round = true;
        return surface;
    }
    struct Word {
        std::string_view word;
        Icon icon;
    };
    // The first entry found in the name wins, so the order of the rows matters when a name holds
    // several words: "back_home" gives Home because "home" comes before "back".
    static constexpr Word words[] = {
        {"share", Icon::Share},     {"star", Icon::Star},      {"rate", Icon::Star},
        {"trophy", Icon::Trophy},   {"leader", Icon::Podium},  {"podium", Icon::Podium},
        {"rank", Icon::Podium},     {"medal", Icon::Medal},    {"achiev", Icon::Medal},
        {"pause", Icon::Pause},     {"resume", Icon::Play},    {"play", Icon::Play},
        {"coin", Icon::Coin},       {"lock", Icon::Lock},      {"home", Icon::Home},
        {"restart", Icon::Restart}, {"retry", Icon::Restart},  {"replay", Icon::Restart},
        {"close", Icon::Close},     {"cross", Icon::Close},    {"skip", Icon::Close},
        {"shop", Icon::Cart},       {"cart", Icon::Cart},      {"store", Icon::Cart},
        {"video", Icon::Video},     {"reward", Icon::Video},   {"check", Icon::Check},
        {"tick", Icon::Check},      {"equip", Icon::Check},    {"back", Icon::ArrowLeft},
        {"left", Icon::ArrowLeft},  {"prev", Icon::ArrowLeft}, {"right", Icon::ArrowRight},
        {"next", Icon::ArrowRight}, {"gear", Icon::Gear},      {"setting", Icon::Gear},
        {"menu", Icon::Home},       {"bolt", Icon::Bolt},      {"energy", Icon::Bolt},
    };
    for (const Word& w : words) {
        if (containsNoCase(spriteName, w.word)) {
            return {w.icon, {}};
        }
    }
    // An unknown name gives no icon, no label and no rounding, which callers see as an ordinary
    // surface.
    return {};
}

// Replaces whatever out held with size * size bytes, row by row from the top; size must be
// positive. Reusing one vector for several icons saves allocations.
void rasteriseIcon(Icon icon, int size, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(size) * size, 0);
    const float pixel = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres: at size 96 the first column is at 0.5 / 96. Without the
            // half pixel the picture would sit off centre in its mask.
            const V2 p{(static_cast<float>(x) + 0.5f) * pixel,
                       (static_cast<float>(y) + 0.5f) * pixel};
            const float d = iconDistance(icon, p) / pixel; // in pixels
            // Fades over one pixel across the outline: half a pixel inside gives 1, on the outline
            // 0.5 (stored as 128), half a pixel outside 0. This is why the distance is converted
            // to pixels first.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            out[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    }
}

} // namespace zelk::window
