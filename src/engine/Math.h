#pragma once
// Small value types and the numeric helpers every subsystem shares. All reals are 32-bit
// floats with single-precision arithmetic.

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
};

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Colour&) const = default;
};

inline constexpr float clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// a + (b - a) * t with t limited to 0..1.
inline constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline constexpr Colour lerp(Colour a, Colour b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// The one real-to-integer conversion: nearest integer, ties to the even one. Out-of-range
// and NaN inputs saturate instead of invoking undefined behaviour.
inline std::int32_t roundToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const float rounded = std::nearbyint(value); // default rounding mode: ties to even
    if (rounded >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (rounded <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(rounded);
}

// Integer addition that stops at the ends of the range instead of overflowing.
inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    if (sum < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(sum);
}

} // namespace engine
