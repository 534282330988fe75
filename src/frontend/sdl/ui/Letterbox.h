#pragma once
// Fits the portrait reference resolution into a drawable of any size, whole and centred, and
// maps between the two. Drawing and pointer input use the same transform, so a click lands on
// what is drawn under it.

namespace zelk::window {

struct Point {
    float x = 0, y = 0;
};

struct Letterbox {
    float scale = 1;                // drawable pixels per reference unit
    float offsetX = 0, offsetY = 0; // drawable pixels left/above the reference area
    int drawableWidth = 0, drawableHeight = 0;

    static Letterbox fit(int drawableWidth, int drawableHeight);

    Point toReference(float pixelX, float pixelY) const;
    Point toPixels(float referenceX, float referenceY) const;
};

// Window coordinates (what mouse events report) to drawable pixels: they differ on high-DPI
// screens.
Point windowToDrawable(float windowX, float windowY, int windowWidth, int windowHeight,
                       int drawableWidth, int drawableHeight);

} // namespace zelk::window
