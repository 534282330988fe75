// What the UI pass would draw, checked on the CPU: placement through the letterbox, text
// layout, which elements draw nothing, and the sprite names the icons answer to.

#include "frontend/sdl/ui/UiBatch.h"

#include "FakeGlyphs.h"
#include "engine/World.h"
#include "frontend/sdl/ui/Icons.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zelk::window;
using engine::UiKind;

namespace {

// Starts inside out, so the first vertex sets all four edges. If no vertex is added it stays that
// way, with x0 far above x1.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// Covers the vertices from first up to, but not including, last. The huge default for last is cut
// to the vector's size, so leaving it out means "to the end".
Bounds bounds(const std::vector<UiVertex>& v, std::size_t first = 0, std::size_t last = ~0u) {
    Bounds b;
    for (std::size_t i = first; i < std::min(last, v.size()); ++i) {
        b.x0 = std::min(b.x0, v[i].x);
        b.y0 = std::min(b.y0, v[i].y);
        b.x1 = std::max(b.x1, v[i].x);
        b.y1 = std::max(b.y1, v[i].y);
    }
    return b;
}

// Tests add elements under one canvas that fills the reference area, then call draw() and inspect
// the vertices. One batch, atlas and glyph cache serve all the draws of a test.
class UiBatchTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not the order written here: font and atlas
    // must stay above glyphs, and glyphs above batch, because each constructor takes references to
    // the earlier ones.
    UiBatchTest() : glyphs(font, atlas.image(), atlas.packer()), batch(atlas, glyphs) {
        canvas = &world.createObject("Canvas");
        canvas->addUi(UiKind::Canvas, {0, 0, engine::referenceWidth, engine::referenceHeight});
    }
    engine::UiElement& add(UiKind kind, engine::UiRect rect) {
        return world.createObject("e", canvas).addUi(kind, rect);
    }
    // Lays the current world out for a w x h window. The result refers to the batch's own
    // vertices, which the next draw replaces, so take sizes and bounds from it before drawing
    // again.
    const std::vector<UiVertex>& draw(int w, int h) {
        batch.build(world.ui().drawList(), Letterbox::fit(w, h));
        return batch.vertices();
    }

    engine::World world;
    engine::GameObject* canvas = nullptr;
    FakeGlyphs font;
    UiAtlas atlas;
    GlyphCache glyphs;
    UiBatch batch;
};

} // namespace

TEST_F(UiBatchTest, AnImageIsPlacedThroughTheLetterboxAtEveryAspectRatio) {
    // The rectangle is x, y, width, height, while the cases list corners: at scale 1 the right
    // edge is 100 + 300 = 400 and the bottom 200 + 400 = 600.
    add(UiKind::Image, {100, 200, 300, 400}).colour = {1, 0, 0, 1};
    struct Case {
        int w, h;
        float x0, y0, x1, y1;
    } cases[] = {
        {1080, 1920, 100, 200, 400, 600},
        {540, 960, 50, 100, 200, 300},
        {1920, 1080, 712.5f, 112.5f, 881.25f, 337.5f}, // pillarboxed: scale 0.5625, x + 656.25
        {1080, 2400, 100, 240 + 200, 400, 240 + 600},  // tall phone: bands above/below
    };
    for (const Case& c : cases) {
        // The distance from the first element gives the case's index; this needs c to be a
        // reference into the array, not a copy.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        const auto& v = draw(c.w, c.h);
        // One plain quad is two triangles of three vertices each.
        ASSERT_EQ(v.size(), 6u);
        const Bounds b = bounds(v);
        EXPECT_FLOAT_EQ(b.x0, c.x0) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.y0, c.y0) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.x1, c.x1) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.y1, c.y1) << c.w << "x" << c.h;
        EXPECT_EQ(v[0].r, 255);
        EXPECT_EQ(v[0].g, 0);
    }
}

TEST_F(UiBatchTest,
       HoldControlsCanvasesAndHiddenElementsDrawNothingAFullScreenPanelCoversTheWindow) {
    add(UiKind::HoldControl, {0, 0, engine::referenceWidth, engine::referenceHeight});
    engine::UiElement& hidden = add(UiKind::Panel, {10, 10, 100, 100});
    hidden.gameObject().setActive(false);
    // The fixture's canvas is in the draw list's world as well, so an empty result covers all
    // three: canvas, hold control and the panel whose object is inactive.
    EXPECT_TRUE(draw(540, 960).empty());

    add(UiKind::Panel, {0, 0, engine::referenceWidth, engine::referenceHeight}).colour = {0, 0, 0,
                                                                                          0.5f};
    // At 1600x900 the scale is 900 / 1920 = 0.46875, so the reference area is only 506.25 px wide.
    // A panel that was merely letterboxed would leave about 547 px uncovered on each side; a
    // full-screen one has to reach the window's edges.
    const auto& v = draw(1600, 900); // landscape: the reference area is a column in the middle
    const Bounds b = bounds(v);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, 1600);
    EXPECT_EQ(b.y1, 900);
    // Half opacity is 127.5 as a byte, rounded up.
    EXPECT_EQ(v[0].a, 128);
}

TEST_F(UiBatchTest, TextIsAlignedInItsRectangleAndShrunkWhenItWouldNotFit) {
    // At 1080x1920 a reference unit is a pixel; the fake font's glyphs advance half the size.
    struct Case {
        engine::TextAlign align;
        const char* text;
        float width; // rectangle width
        float expectedLeft, expectedRight;
    } cases[] = {
        {engine::TextAlign::Left, "ABCD", 400, 0, 80}, // 4 x 20 at 40 px
        {engine::TextAlign::Centre, "ABCD", 400, 160, 240},
        {engine::TextAlign::Right, "ABCD", 400, 320, 400},
        {engine::TextAlign::Centre, "ABCDEFGHIJ", 100, 0, 100}, // 200 wide: shrunk to 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        // A new world for each case keeps the earlier texts out of the vertex count and the
        // bounds.
        engine::World fresh;
        engine::GameObject& cv = fresh.createObject("Canvas");
        cv.addUi(UiKind::Canvas, {0, 0, engine::referenceWidth, engine::referenceHeight});
        engine::UiElement& t =
            fresh.createObject("t", &cv).addUi(UiKind::Text, {0, 500, c.width, 200});
        t.text = c.text;
        t.fontSize = 40;
        t.align = c.align;
        batch.build(fresh.ui().drawList(), Letterbox::fit(1080, 1920));
        const auto& v = batch.vertices();
        // Every character here has ink, so each gives one quad. The shrunk text must still draw
        // all ten letters, not cut some off.
        ASSERT_EQ(v.size(), 6u * std::string_view(c.text).size()) << c.text;
        const Bounds b = bounds(v);
        EXPECT_NEAR(b.x0, c.expectedLeft, 1.0f) << c.text;
        EXPECT_NEAR(b.x1, c.expectedRight, 1.0f) << c.text;
        EXPECT_GT(b.y0, 500);
        EXPECT_LT(b.y1, 700);
    }
}

TEST(UiBatchText, AShrunkLabelPutsGlyphsInTheAtlasOnlyAtTheSizeItIsDrawnAt) {
    // Advances without rasterising, as the TrueType source gives them.
    struct MeasuringGlyphs : FakeGlyphs {
        // Measures without recording a call, so font.calls counts only real rasterising. The one
        // character reported as missing does not occur in the label.
        bool advance(char32_t c, int px, int& out) override {
            out = px / 2;
            return c != U'\u2603';
        }
    } font;
    // A separate atlas and cache start empty, so no glyph from another test can hide a rasterising
    // call.
    UiAtlas atlas;
    GlyphCache glyphs(font, atlas.image(), atlas.packer());
    UiBatch batch(atlas, glyphs);
    engine::World world;
    engine::GameObject& canvas = world.createObject("Canvas");
    canvas.addUi(UiKind::Canvas, {0, 0, engine::referenceWidth, engine::referenceHeight});
    engine::UiElement& label =
        world.createObject("t", &canvas).addUi(UiKind::Text, {0, 0, 100, 200});
    label.text = "ABCDEFGHIJ"; // 200 px wide at 40 px: drawn at 20
    label.fontSize = 40;
    batch.build(world.ui().drawList(), Letterbox::fit(1080, 1920));
    ASSERT_EQ(batch.quadCount(), 10u);
    // Ten glyphs at 20 px advance 10 px each, which fills the 100 px rectangle.
    EXPECT_NEAR(bounds(batch.vertices()).x1 - bounds(batch.vertices()).x0, 100, 1.0f);
    // The key pairs a character with its pixel size, and the value counts how often it was
    // rasterised. The ten letters all differ, so each is expected exactly once.
    for (const auto& [glyph, count] : font.calls) {
        EXPECT_EQ(glyph.second, 20) << "rasterised at " << glyph.second << " px";
        EXPECT_EQ(count, 1);
    }
    // Exactly ten entries means that measuring at 40 px left no glyphs of that size behind.
    EXPECT_EQ(font.calls.size(), 10u);
}

TEST_F(UiBatchTest, MultiLineTextStacksLinesAndSpacesAdvanceWithoutInk) {
    engine::UiElement& t = add(UiKind::Text, {0, 0, 1080, 600});
    t.text = "A B\nCD";
    t.fontSize = 50;
    const auto& v = draw(1080, 1920);
    ASSERT_EQ(v.size(), 6u * 4); // the space and the newline draw nothing
    // Glyphs come out in reading order, six vertices each: A and B are the first 12, C and D the
    // next 12.
    const Bounds first = bounds(v, 0, 12), second = bounds(v, 12, 24);
    EXPECT_NEAR(second.y0 - first.y0, 50, 1.0f) << "one line height apart";
    EXPECT_NEAR(first.x1 - first.x0, 75 - 0, 1.0f); // A, space, B: 3 advances of 25
}

TEST_F(UiBatchTest, SliderFillFollowsTheValueWithinItsRange) {
    engine::UiElement& s = add(UiKind::Slider, {0, 0, 1000, 40});
    // A range other than 0 to 1 shows that the fill follows the fraction of the range, not the raw
    // value.
    s.minValue = 0;
    s.maxValue = 200;
    s.setValue(0);
    // At the minimum there is no fill, so this count is where the fill's vertices begin in later
    // draws.
    const std::size_t trackOnly = draw(1080, 1920).size();
    s.setValue(50);
    const auto& quarter = draw(1080, 1920);
    ASSERT_GT(quarter.size(), trackOnly);
    // Taken now because the vector behind quarter is refilled by the next draw.
    const float quarterEnd = bounds(quarter, trackOnly).x1;
    s.setValue(200);
    const float fullEnd = bounds(draw(1080, 1920), trackOnly).x1;
    // The 4 px inset on both sides leaves 992 of the 1000 px. A value of 50 out of 200 is a
    // quarter, so the fill ends at 4 + 248 = 252; the full one ends at 996.
    EXPECT_NEAR(quarterEnd, 4 + 992 * 0.25f, 1.0f);
    EXPECT_NEAR(fullEnd, 996, 1.0f);
}

// Two corners of 22 px need 44 px, more than any of these shapes has in its short direction.
// Without a smaller radius the corners would stick out past the opposite edge. The fills are 992 *
// 0.01 = 9.92 and 992 * 0.03 = 29.76 px wide.
TEST_F(UiBatchTest, RoundedCornersStayInsideRectanglesNarrowerThanTwoRadii) {
    // The corner radius is 22 px at 1080x1920; the slider's fill is inset 4 px in its track.
    struct Case {
        const char* what;
        UiKind kind;
        engine::UiRect rect;
        float value;          // sliders: 0..1
        float x0, y0, x1, y1; // where the last surface drawn must stay
    } cases[] = {
        {"narrow panel", UiKind::Panel, {100, 100, 12, 300}, 0, 100, 100, 112, 400},
        {"flat panel", UiKind::Panel, {100, 100, 300, 10}, 0, 100, 100, 400, 110},
        {"nearly empty fill", UiKind::Slider, {0, 0, 1000, 40}, 0.01f, 4, 4, 4 + 9.92f, 36},
        {"fill one radius wide", UiKind::Slider, {0, 0, 1000, 40}, 0.03f, 4, 4, 4 + 29.76f, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World fresh;
        engine::GameObject& cv = fresh.createObject("Canvas");
        cv.addUi(UiKind::Canvas, {0, 0, engine::referenceWidth, engine::referenceHeight});
        engine::UiElement& e = fresh.createObject("e", &cv).addUi(c.kind, c.rect);
        e.sprite = "panel_menu";
        batch.build(fresh.ui().drawList(), Letterbox::fit(1080, 1920));
        // A slider draws its track, then the fill: what an empty one draws is the track.
        const std::size_t first = c.kind == UiKind::Slider ? batch.vertices().size() : 0;
        e.setValue(c.value);
        batch.build(fresh.ui().drawList(), Letterbox::fit(1080, 1920));
        const auto& v = batch.vertices();
        // Needed before the bounds: an empty range leaves them inside out, and all four
        // comparisons below would then pass with nothing drawn.
        ASSERT_GT(v.size(), first) << c.what;
        const Bounds b = bounds(v, first);
        EXPECT_GE(b.x0, c.x0 - 0.01f) << c.what;
        EXPECT_GE(b.y0, c.y0 - 0.01f) << c.what;
        EXPECT_LE(b.x1, c.x1 + 0.01f) << c.what;
        EXPECT_LE(b.y1, c.y1 + 0.01f) << c.what;
    }
}

TEST_F(UiBatchTest, AButtonWithAnIconIsARoundFaceInItsColourWithTheIconInTheCaptionColour) {
    engine::UiElement& b = add(UiKind::Button, {100, 100, 300, 150});
    b.sprite = "icon_sound_off";
    b.colour = {0, 0, 1, 1};
    b.textColour = {0, 1, 0, 1};
    const auto& v = draw(1080, 1920);
    ASSERT_GT(v.size(), 6u);
    // The icon is a single quad drawn after the face, so it is the last six vertices.
    const std::size_t iconStart = v.size() - 6;
    const Bounds face = bounds(v, 0, iconStart), picture = bounds(v, iconStart);
    EXPECT_FLOAT_EQ(face.x0, 100);
    EXPECT_FLOAT_EQ(face.x1, 400);
    EXPECT_EQ(v[0].b, 255);
    // The icon: a square inset from the face's shorter side, centred.
    EXPECT_FLOAT_EQ(picture.x1 - picture.x0, 150 - 2 * 27);
    // The button's middle is 100 + 300 / 2 = 250, so the 96 px icon spans 202 to 298.
    EXPECT_FLOAT_EQ((picture.x0 + picture.x1) * 0.5f, 250);
    const PixelRect icon = atlas.icon(Icon::SoundOff);
    // The icon's first vertex is its left edge, so its u is the icon's x in the atlas as a
    // fraction of the atlas width.
    EXPECT_FLOAT_EQ(v[iconStart].u, static_cast<float>(icon.x) / atlas.image().width());
    EXPECT_EQ(v[iconStart].g, 255);
    b.interactable = false;
    EXPECT_EQ(draw(1080, 1920)[0].a, 128) << "a button that cannot be pressed is dimmed";
}

TEST_F(UiBatchTest, SurfaceSpritesAreRoundedPanelsAndRoundOnesAreCircles) {
    engine::UiElement& panel = add(UiKind::Panel, {0, 0, 400, 200});
    panel.sprite = "panel_menu";
    // Kept as a number, since the following draws reuse the vector.
    const std::size_t rounded = draw(1080, 1920).size();
    EXPECT_EQ(rounded, 6u * 7) << "four corners and three bands";
    panel.sprite = "ad_video"; // a panel is a surface even when its name sounds like an icon
    EXPECT_EQ(draw(1080, 1920).size(), rounded);
    panel.sprite = "button_round";
    const auto& v = draw(1080, 1920);
    // A circle's corners meet: the middle band has no height left.
    EXPECT_LT(v.size(), rounded);
}

TEST(SpriteArt, SpriteNamesFindTheirIconsByKeyword) {
    struct Case {
        const char* name;
        Icon icon;
        const char* label;
    } cases[] = {
        {"SoundOn", Icon::SoundOn, ""},
        {"sound_off", Icon::SoundOff, ""},
        {"MusicMuted", Icon::SoundOff, ""},
        {"BellOn", Icon::BellOn, ""},
        {"notificationOff", Icon::BellOff, ""},
        {"FPS30", Icon::None, "30"},
        {"fps_60", Icon::None, "60"},
        {"Share", Icon::Share, ""},
        {"RateStar", Icon::Star, ""},
        {"Leaderboard", Icon::Podium, ""},
        {"Trophy", Icon::Trophy, ""},
        {"Achievements", Icon::Medal, ""},
        {"Pause", Icon::Pause, ""},
        {"Coin", Icon::Coin, ""},
        {"SkinLocked", Icon::Lock, ""},
        {"RewardVideo", Icon::Video, ""},
        {"icon_sound_off", Icon::SoundOff, ""},
        {"icon_leaderboard", Icon::Podium, ""},
        {"icon_slash", Icon::Slash, ""},
        {"icon_bolt", Icon::Bolt, ""},
        {"badge", Icon::None, ""},
        {"panel_menu", Icon::None, ""},
        {"panel_shop", Icon::None, ""},
        {"button_play", Icon::None, ""},
        {"nothing-known", Icon::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table fixes several rules: case and underscores do not matter, a muted name counts
        // as off, an FPS name gives its number as a label instead of an icon, and surface names
        // such as "panel_shop" give neither.
        const SpriteArt art = spriteArt(c.name);
        EXPECT_EQ(art.icon, c.icon) << c.name;
        EXPECT_EQ(art.label, c.label) << c.name;
    }
    EXPECT_TRUE(spriteArt("button_round").round);
    EXPECT_FALSE(spriteArt("panel_menu").round);
}

TEST(Icons, EveryIconHasInkAndTransparentCorners) {
    std::vector<std::uint8_t> pixels;
    // Value 0 is left out, and Count marks the end, so an icon added before Count is tested
    // without changing this loop.
    for (int i = 1; i < static_cast<int>(Icon::Count); ++i) {
        rasteriseIcon(static_cast<Icon>(i), 64, pixels);
        int ink = 0;
        for (std::uint8_t p : pixels) {
            // Only pixels more than half covered count as ink, which leaves out faint edge
            // smoothing.
            ink += p > 128 ? 1 : 0;
        }
        // Of 4096 pixels, more than 204 and fewer than 3686 must be ink: this catches both an icon
        // that draws nothing and one that fills its whole square.
        EXPECT_GT(ink, 64 * 64 / 20) << "icon " << i;
        EXPECT_LT(ink, 64 * 64 * 9 / 10) << "icon " << i;
        EXPECT_EQ(pixels[0], 0) << "icon " << i;
    }
}
