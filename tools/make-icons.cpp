// Writes the game's icon as PNGs in the freedesktop icon theme layout, for installing:
//   make-icons OUTDIR SIZE...   ->  OUTDIR/<SIZE>x<SIZE>/apps/<app id>.png
// Exit code 1 with a message when a size is not a number from 16 to 1024 or a file cannot be
// written.

#include "frontend/sdl/system/AppIcon.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <charconv>
#include <filesystem>
#include <iostream>
#include <stb_image_write.h>
#include <string>
#include <string_view>
#include <system_error>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make-icons OUTDIR SIZE...\n";
        return 1;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view text = argv[i];
        int size = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (ec != std::errc{} || end != text.data() + text.size() || size < 16 || size > 1024) {
            std::cerr << "make-icons: size must be a number from 16 to 1024, got '" << text
                      << "'\n";
            return 1;
        }
        const std::string edge = std::to_string(size);
        const std::filesystem::path folder = out / (edge + "x" + edge) / "apps";
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        const std::filesystem::path file =
            folder / (std::string(zelk::window::desktopAppId) + ".png");
        const auto pixels = zelk::window::drawAppIcon(size);
        if (made || !stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
            std::cerr << "make-icons: cannot write '" << file.string() << "'\n";
            return 1;
        }
    }
    return 0;
}
