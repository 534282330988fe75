#pragma once
// Making the screens' elements: text, panels, buttons, pictures on buttons and canvases, in the
// menu style (white text, the style's sizes) unless told otherwise.

#include "engine/World.h"
#include "game/scene/MenuStyle.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zelk {

struct Builder {
    engine::World& world;

    engine::UiElement& element(engine::GameObject& parent, std::string_view name,
                               engine::UiKind kind, engine::UiRect rect, engine::Colour colour,
                               std::string_view sprite = {}) {
        engine::GameObject& object = world.createObject(name, &parent);
        engine::UiElement& ui = object.addUi(kind, rect);
        ui.colour = colour;
        ui.sprite = sprite;
        return ui;
    }
    engine::UiElement& label(engine::GameObject& parent, std::string_view name, engine::UiRect rect,
                             std::string text, float size = style::bodySize,
                             engine::Colour colour = style::textLight) {
        engine::UiElement& ui = element(parent, name, engine::UiKind::Text, rect, {0, 0, 0, 0});
        ui.text = std::move(text);
        ui.fontSize = size;
        ui.textColour = colour;
        return ui;
    }
    // A button bound to one operation; `action` is the operation's name.
    engine::UiElement& button(engine::GameObject& parent, std::string_view name,
                              engine::UiRect rect, std::string_view action,
                              std::function<void()> onClick, std::string_view sprite,
                              std::string caption = {}, engine::Colour face = style::buttonFace) {
        engine::UiElement& ui = element(parent, name, engine::UiKind::Button, rect, face, sprite);
        ui.action = action;
        ui.onClick = std::move(onClick);
        ui.text = std::move(caption);
        ui.fontSize = style::buttonSize;
        ui.textColour = style::textLight;
        return ui;
    }
    // A picture on top of a button that lets clicks through to it.
    engine::UiElement& decal(engine::GameObject& parent, std::string_view name, engine::UiRect rect,
                             std::string_view sprite, engine::Colour tint = {1, 1, 1, 1}) {
        engine::UiElement& ui = element(parent, name, engine::UiKind::Image, rect, tint, sprite);
        ui.raycastTarget = false;
        return ui;
    }
    // A small cube in a colour, drawn as three shaded faces (lit top, shaded sides); drawn
    // only, so it lets clicks through.
    engine::GameObject& cubePicture(engine::GameObject& parent, std::string_view name,
                                    engine::UiRect rect, engine::Colour colour) {
        engine::GameObject& picture =
            element(parent, name, engine::UiKind::Image, rect, {0, 0, 0, 0}).gameObject();
        picture.ui()->raycastTarget = false;
        const engine::UiRect whole{0, 0, rect.w, rect.h};
        decal(picture, "CubeTop", whole, "cube_top", shade(colour, 1.0f));
        decal(picture, "CubeLeft", whole, "cube_left", shade(colour, 0.72f));
        decal(picture, "CubeRight", whole, "cube_right", shade(colour, 0.5f));
        return picture;
    }
    // A platform seen from above and the side, in its colour, with the mark it carries.
    engine::GameObject& platformPicture(engine::GameObject& parent, std::string_view name,
                                        engine::UiRect rect, engine::Colour colour,
                                        std::string_view mark, engine::Colour markColour) {
        engine::GameObject& picture =
            element(parent, name, engine::UiKind::Image, rect, {0, 0, 0, 0}).gameObject();
        picture.ui()->raycastTarget = false;
        const engine::UiRect whole{0, 0, rect.w, rect.h};
        decal(picture, "TileSide", whole, "tile_side", shade(colour, 0.6f));
        decal(picture, "TileTop", whole, "tile_top", colour);
        if (!mark.empty()) {
            decal(picture, "TileMark",
                  {rect.w * 0.25f, rect.h * 0.2f, rect.w * 0.5f, rect.h * 0.5f}, mark, markColour);
        }
        return picture;
    }
    static engine::Colour shade(engine::Colour c, float k) {
        return {c.r * k, c.g * k, c.b * k, c.a};
    }

    // A readout that is drawn only: no game state, no press taken (it covers no control).
    engine::UiElement& readout(engine::GameObject& parent, std::string_view name,
                               engine::UiRect rect, std::string text, float size,
                               engine::Colour colour = style::textLight) {
        engine::UiElement& ui = label(parent, name, rect, std::move(text), size, colour);
        ui.raycastTarget = false;
        ui.gameObject().presentationOnly = true;
        return ui;
    }
    engine::GameObject& canvas(std::string_view name, int sortOrder) {
        engine::GameObject& object = world.createObject(name);
        engine::UiElement& ui = object.addUi(
            engine::UiKind::Canvas, {0, 0, engine::referenceWidth, engine::referenceHeight});
        ui.sortOrder = sortOrder;
        ui.raycastTarget = false;
        ui.colour = {0, 0, 0, 0};
        return object;
    }
};

} // namespace zelk
