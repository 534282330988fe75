// Nothing hides what the player reads: on the start screen, the in-run screen at coin counts of
// 1 to 7 digits, the pause and game-over panels and the shop, in portrait, 4:3 and wide windows,
// no shown text (where its glyphs are laid, with the real font) overlaps another shown element,
// another text, or the cube as drawn.
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/text/GlyphCache.h"
#include "frontend/sdl/text/TtfGlyphSource.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "frontend/sdl/ui/UiAtlas.h"
#include "frontend/sdl/ui/UiBatch.h"
#include "game/camera/ViewReach.h"
#include "menus/MenuFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelk::window {
namespace {

using engine::UiElement;
using engine::UiKind;
using engine::UiRect;

// Each box must reach past the other's near edge by more than one unit on both axes. With a
// spanning x from 0 to 100, a box starting at 99 gives 100 < 100 and only touches, while one
// starting at 98 counts.
bool overlap(const UiRect& a, const UiRect& b) {
    constexpr float touch = 1; // edges that meet are not an overlap
    return a.x + touch < b.x + b.w && b.x + touch < a.x + a.w && a.y + touch < b.y + b.h &&
           b.y + touch < a.y + a.h;
}

// There is no tolerance here, unlike in overlap(): shared edges count as inside, but text that
// sticks out of its panel by a fraction is not contained and goes on to the overlap test.
bool contains(const UiRect& outer, const UiRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Walks up the parents of each element in turn, so a label and its own button, or a panel and
// anything nested in it, are never reported against each other. Siblings are not related: two
// labels under one panel are still compared.
bool related(const UiElement& a, const UiElement& b) {
    for (const engine::GameObject* o = &a.gameObject(); o; o = o->parent()) {
        if (o == &b.gameObject()) {
            return true;
        }
    }
    for (const engine::GameObject* o = &b.gameObject(); o; o = o->parent()) {
        if (o == &a.gameObject()) {
            return true;
        }
    }
    return false;
}

// Text is judged by textColour and the rest by colour, and an element with a transparent colour
// still counts as drawn if it has a sprite or a text.
bool drawsNothing(const UiElement& e) {
    if (e.kind == UiKind::Canvas || e.kind == UiKind::HoldControl) {
        return true;
    }
    if (e.kind == UiKind::Text) {
        return e.text.empty() || e.textColour.a <= 0;
    }
    return e.colour.a <= 0 && e.sprite.empty() && e.text.empty();
}

// The cube's box on the reference screen, in a window of `width` x `height`.
UiRect cubeOnScreen(engine::World& world, int width, int height) {
    // The scene must hold an object with each of these tags, and the first must carry a camera.
    const engine::GameObject& camera = *world.findWithTag("MainCamera");
    const engine::GameObject& cube = *world.findWithTag("Player");
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const LensPose pose = drawnLensPose(camera, *camera.camera(), aspect);
    const Letterbox box = Letterbox::fit(width, height);
    // The bounds start inside out so that the first projected corner replaces them. If no corner
    // can be projected, the width stays at -2e9 and overlap() is false for any text.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Bits 0, 1 and 2 of the corner number pick the sign on x, y and z: corner 5 is binary 101, so
    // it lies at +0.25, -0.25, +0.25 from the centre.
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vec3 c =
            cube.position() + engine::Vec3{corner & 1 ? 0.25f : -0.25f, corner & 2 ? 0.25f : -0.25f,
                                           corner & 4 ? 0.25f : -0.25f};
        float nx = 0, ny = 0;
        if (!viewPoint(pose, c, nx, ny)) {
            continue;
        }
        // viewPoint() gives -1 to 1 with y up, while window pixels run down from the top. In a
        // 540x960 window, nx 0 and ny 0.5 become pixel 270, 240 before the letterbox maps them to
        // reference units.
        const Point p = box.toReference((nx * 0.5f + 0.5f) * static_cast<float>(width),
                                        (0.5f - ny * 0.5f) * static_cast<float>(height));
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Drawn whole and opaque: what lies beneath it within its rectangle is not seen at all.
bool opaqueCover(const UiElement& e) {
    return (e.kind == UiKind::Panel || e.kind == UiKind::Image || e.kind == UiKind::Button) &&
           e.colour.a >= 0.999f && !drawsNothing(e);
}

struct Layout : zelk::testing::MenuFixture {
    // Members are built in the order they are declared, not in the order written here, so font and
    // atlas must stay above glyphs, and glyphs above batch.
    Layout() : glyphs(font, atlas.image(), atlas.packer()), batch(atlas, glyphs) {
        std::string error;
        opened = font.open(defaultFontPath.string(), error);
        // Stored before load() so that it is in place when the scene is set up. MenuKeysTest
        // leaves it out and starts with the tutorial showing.
        plain.values["TutieDone"] = 1;
        load();
        frames(30);
    }
    // Every overlap of a shown text with what else is shown, in words.
    std::vector<std::string> problems(const std::string& screen, bool cube) {
        std::vector<std::string> found;
        // An element's index stands for its place in the drawing order: a higher one is painted
        // over a lower one.
        const std::vector<UiElement*>& list = world.ui().drawList();
        // Text is measured by its laid glyphs, since its own rectangle may be larger or smaller
        // than what is seen.
        const auto boxOf = [&](const UiElement& e) {
            return e.kind == UiKind::Text ? batch.textBox(e) : e.absoluteRect();
        };
        // Under an opaque window or cover drawn later: not seen, so not read.
        const auto covered = [&](std::size_t i) {
            // One cover must hide the whole box by itself. If it hides only part, the element
            // stays in the check and the cover is reported as drawn over it.
            const UiRect r = boxOf(*list[i]);
            for (std::size_t c = i + 1; c < list.size(); ++c) {
                if (opaqueCover(*list[c]) && !related(*list[i], *list[c]) &&
                    contains(list[c]->absoluteRect(), r)) {
                    return true;
                }
            }
            return false;
        };
        for (std::size_t t = 0; t < list.size(); ++t) {
            const UiElement& text = *list[t];
            // A button with a label is checked as a text too, by the box of its label rather than
            // its face.
            if ((text.kind != UiKind::Text && text.kind != UiKind::Button) || drawsNothing(text) ||
                text.text.empty() || covered(t)) {
                continue;
            }
            const UiRect box = batch.textBox(text);
            const std::string name =
                screen + ": \"" + text.text + "\" (" + text.gameObject().name() + ")";
            for (std::size_t o = 0; o < list.size(); ++o) {
                const UiElement& other = *list[o];
                if (o == t || drawsNothing(other) || related(text, other) || covered(o)) {
                    continue;
                }
                const UiRect r = boxOf(other);
                // Drawn beneath and all around it: what the text sits on.
                if (o < t && other.kind != UiKind::Text && contains(r, box)) {
                    continue;
                }
                // Two plain texts that overlap are both visited as the outer element, so the pair
                // gives two entries, one "drawn over it" and one "beneath it".
                if (overlap(box, r)) {
                    found.push_back(name + " overlaps " + other.gameObject().name() +
                                    (o > t ? " (drawn over it)" : " (beneath it)"));
                }
            }
            // Text on an opaque face (its button's, or a panel's beneath) hides the cube.
            bool onOpaqueFace = opaqueCover(text) && contains(text.absoluteRect(), box);
            // Only elements below the text can be its face; those above it were dealt with by
            // covered().
            for (std::size_t o = 0; o < t && !onOpaqueFace; ++o) {
                onOpaqueFace = opaqueCover(*list[o]) && contains(list[o]->absoluteRect(), box);
            }
            // The text's box is in reference units and is measured once, while the cube is
            // projected again for each window because the aspect changes the lens.
            if (cube && !onOpaqueFace) {
                for (const auto& [w, h] :
                     {std::pair{540, 960}, std::pair{720, 960}, std::pair{1280, 720}}) {
                    if (overlap(box, cubeOnScreen(world, w, h))) {
                        found.push_back(name + " overlaps the cube at " + std::to_string(w) + "x" +
                                        std::to_string(h));
                    }
                }
            }
        }
        return found;
    }

    TtfGlyphSource font;
    // Kept for the test to check, because gtest's ASSERT macros cannot be used in a constructor.
    bool opened = false;
    UiAtlas atlas;
    GlyphCache glyphs;
    UiBatch batch;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += "\n  " + line;
    }
    return all;
}

// Findings from all the screens are gathered and checked once at the end, so a single run lists
// every overlap. A click that fails its ASSERT ends the test at once, without that list.
TEST(Layout, NoTextIsHiddenOnAnyScreenAtAnyCoinCount) {
    std::vector<std::string> found;
    {
        Layout f;
        ASSERT_TRUE(f.opened);
        auto add = [&](const std::vector<std::string>& more) {
            found.insert(found.end(), more.begin(), more.end());
        };
        f.player().highScore = 4242; // a best of four digits beside the balance
        f.frames(2);
        add(f.problems("start screen", true));
        ASSERT_TRUE(f.click("OpenTotalThemeMastah"));
        f.frames(40);
        add(f.problems("shop", false));
    }
    for (const std::int32_t coins : {1, 22, 333, 4444, 55555, 666666, 7777777}) {
        Layout f;
        ASSERT_TRUE(f.click("BeginGame"));
        f.frames(60);
        // The count is written straight into the player, so its text has to be refreshed by hand,
        // and a frame is run before the screen is examined.
        f.player().CoinCount = coins;
        f.player().updateCoinStringText();
        f.frame();
        const std::vector<std::string> hud =
            f.problems("in a run, " + std::to_string(coins) + " coins", true);
        found.insert(found.end(), hud.begin(), hud.end());
        // One count is enough for the pause and game-over panels, and it keeps the long wait for
        // the run to end out of the other six.
        if (coins == 4444) {
            ASSERT_TRUE(f.click("OpenMenuMastah"));
            f.frames(40);
            const std::vector<std::string> paused = f.problems("paused", false);
            found.insert(found.end(), paused.begin(), paused.end());
            ASSERT_TRUE(f.click("CloseMenuMastah"));
            int n = 0;
            // The limit keeps the test from hanging should the run go on without end.
            while (f.player().alive && n++ < 3000) {
                f.frame();
            }
            f.frames(60);
            const std::vector<std::string> over = f.problems("game over", false);
            found.insert(found.end(), over.begin(), over.end());
        }
    }
    EXPECT_TRUE(found.empty()) << found.size() << " overlaps:" << joined(found);
}

} // namespace
} // namespace zelk::window
