#pragma once
// Reads a screenshot back for checking its pixels.

#include <filesystem>
#include <vector>

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct PngImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    static PngImage load(const std::filesystem::path& path);
    Rgb at(int x, int y) const;
    // How many different colours there are (a blank picture has one).
    int distinctColours() const;
};
