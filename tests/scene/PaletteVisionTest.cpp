// The platform kinds' colours stay apart for the three colour-vision deficiencies.
//
// Each colour is taken from sRGB to linear light, passed through the full-severity simulation
// matrix of Machado, Oliveira and Fernandes (2009) for protanopia, deuteranopia or tritanopia,
// clamped, and then compared in CIELAB (D65 white) by the CIE76 colour difference, the plain
// Euclidean distance in L*a*b*. Two kinds count as clearly apart at a difference of 15 or more:
// some six times the just-noticeable difference of about 2.3, so they tell apart at a glance
// and not only side by side. Shapes tell the kinds apart too; colour is the extra cue.
#include "engine/World.h"
#include "game/scene/Palette.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

constexpr double clearlyApart = 15.0;

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Rgb toLab(const Rgb& linear) {
    const double x = 0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2];
    const double y = 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
    const double z = 0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2];
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Rgb seenAs(const engine::Colour& c, const Matrix& m) {
    const Rgb linear{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        for (int j = 0; j < 3; ++j) {
            v += m[i][j] * linear[j];
        }
        out[i] = std::clamp(v, 0.0, 1.0);
    }
    return toLab(out);
}

double deltaE76(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(PaletteVisionTest, EveryPairOfPlatformKindsStaysClearlyApart) {
    const struct {
        const char* name;
        Matrix m;
    } visions[] = {
        {"typical", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"protanopia",
         {{{0.152286, 1.052583, -0.204868},
           {0.114503, 0.786281, 0.099216},
           {-0.003882, -0.048116, 1.051998}}}},
        {"deuteranopia",
         {{{0.367322, 0.860646, -0.227968},
           {0.280085, 0.672501, 0.047413},
           {-0.011820, 0.042940, 0.968881}}}},
        {"tritanopia",
         {{{1.255528, -0.076749, -0.178779},
           {-0.078411, 0.930809, 0.147602},
           {0.004733, 0.691367, 0.303900}}}},
    };
    const char* kinds[] = {"basic", "turn right", "turn left",   "jump up", "jump down",
                           "spike", "power-up",   "side-moving", "charging"};
    engine::World world;
    const auto materials = platformKindMaterials(makePalette(world));
    for (const auto& vision : visions) {
        for (std::size_t a = 0; a < materials.size(); ++a) {
            for (std::size_t b = a + 1; b < materials.size(); ++b) {
                const double d = deltaE76(seenAs(materials[a]->colour, vision.m),
                                          seenAs(materials[b]->colour, vision.m));
                EXPECT_GE(d, clearlyApart)
                    << vision.name << ": " << kinds[a] << " and " << kinds[b];
            }
        }
    }
}

TEST(PaletteVisionTest, TheMeasureTellsAConfusedPairFromADistinctOne) {
    // Red and green of the same lightness: far apart to typical eyes, close for deuteranopia.
    const Matrix typical{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Matrix deutan{{{0.367322, 0.860646, -0.227968},
                         {0.280085, 0.672501, 0.047413},
                         {-0.011820, 0.042940, 0.968881}}};
    const engine::Colour red{0.8f, 0.45f, 0.2f, 1}, green{0.55f, 0.55f, 0.2f, 1};
    EXPECT_LT(deltaE76(seenAs(red, deutan), seenAs(green, deutan)), clearlyApart);
    EXPECT_GT(deltaE76(seenAs(red, typical), seenAs(green, typical)),
              deltaE76(seenAs(red, deutan), seenAs(green, deutan)));
}

} // namespace
} // namespace zelk::testing
