#include "frontend/sdl/Screenshot.h"

#include <GLES3/gl3.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cstdint>
#include <stb_image_write.h>
#include <vector>

namespace zelk::window {

bool writeFramebufferPng(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size to take a picture of";
        return false;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // Only the read below decides: errors some earlier call left pending are cleared first
    // (each glGetError takes one; a lost context keeps reporting, so the loop is bounded).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "cannot read the window's pixels";
        return false;
    }
    // GL rows run bottom-up; PNG rows top-down. The picture is opaque.
    std::vector<std::uint8_t> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* to = flipped.data() + static_cast<std::size_t>(y) * row;
        for (std::size_t i = 0; i < row; ++i) {
            to[i] = (i % 4 == 3) ? 255 : from[i];
        }
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write the picture to '" + path + "'";
        return false;
    }
    return true;
}

} // namespace zelk::window
