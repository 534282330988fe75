#pragma once
// Draws a UiBatch over the scene in one call: uploads the atlas rows that changed and the
// frame's vertices into buffers that are kept and grown, never made per frame.

#include "frontend/sdl/ui/UiBatch.h"

#include <string>

namespace zelk::window {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(std::string& error);
    // Returns the draw calls made (0 or 1).
    int draw(const UiBatch& batch, AtlasImage& atlas, int width, int height);

private:
    unsigned program_ = 0, vao_ = 0, buffer_ = 0, texture_ = 0;
    std::size_t capacity_ = 0;
    int uViewport_ = -1, uAtlas_ = -1;
    bool textureMade_ = false;
};

} // namespace zelk::window
