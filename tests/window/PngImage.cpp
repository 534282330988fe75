/*
 * Decodes an image file into four bytes per pixel, then answers pixel lookups, with black outside
 * the picture, and counts colours; a failed decode leaves the bytes empty, which count as zero
 * colours.
 */
#include "PngImage.h"

#define STB_IMAGE_IMPLEMENTATION
#include <set>
#include <stb/stb_image.h>

PngImage PngImage::load(const std::filesystem::path& path) {
    PngImage image;
    int channels = 0;
    unsigned char* data =
        stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 4);
    if (data) {
        image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 4);
        stbi_image_free(data);
    }
    return image;
}

Rgb PngImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {};
    }
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

int PngImage::distinctColours() const {
    std::set<unsigned> colours;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // Packs red, green and blue into one key, so pixels differing in alpha alone count once.
        colours.insert(rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16));
    }
    return static_cast<int>(colours.size());
}
