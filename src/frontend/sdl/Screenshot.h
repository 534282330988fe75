#pragma once
// Reads back the bound framebuffer and writes it as a PNG.

#include <string>

namespace zelk::window {

// False with a reason when the pixels cannot be read or the file cannot be written.
bool writeFramebufferPng(const std::string& path, int width, int height, std::string& error);

} // namespace zelk::window
