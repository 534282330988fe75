/*
 * Creates the canvases and elements that the desktop overlays are made of. Callers get references
 * and set click actions, press handling and later text on them directly.
 */
#include "platform/services/Overlay.h"

#include "engine/World.h"

namespace zelk::platform {

engine::GameObject& makeOverlayCanvas(engine::World& world, std::string_view name, int sortOrder) {
    engine::GameObject& canvas = world.createObject(name);
    engine::UiElement& ui = canvas.addUi(engine::UiKind::Canvas,
                                         {0, 0, engine::referenceWidth, engine::referenceHeight});
    ui.sortOrder = sortOrder;
    // The canvas spans the whole screen, so taking presses itself would block the game beneath;
    // the elements on it decide for themselves.
    ui.raycastTarget = false;
    ui.colour = {0, 0, 0, 0};
    // Callers such as HouseAdNetwork build a canvas once and keep a bare pointer, which would
    // dangle if a scene load destroyed it.
    canvas.keepAcrossLoads();
    return canvas;
}

engine::UiElement& addElement(engine::World& world, engine::GameObject& parent,
                              std::string_view name, engine::UiKind kind, engine::UiRect rect,
                              engine::Colour colour, std::string_view sprite) {
    engine::GameObject& object = world.createObject(name, &parent);
    engine::UiElement& ui = object.addUi(kind, rect);
    ui.colour = colour;
    ui.sprite = sprite;
    return ui;
}

engine::UiElement& addLabel(engine::World& world, engine::GameObject& parent, std::string_view name,
                            engine::UiRect rect, std::string text, float fontSize) {
    engine::UiElement& label =
        addElement(world, parent, name, engine::UiKind::Text, rect, {0, 0, 0, 0});
    label.text = std::move(text);
    label.fontSize = fontSize;
    return label;
}

} // namespace zelk::platform
