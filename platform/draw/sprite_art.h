#pragma once
// The generated pictures of platform/sprites.h and the anti-aliased masks of the built-in
// shapes, drawn by code at the pixel size they are shown at, for any platform to upload.
#include <cstdint>
#include <string>
#include <vector>

namespace draw {

// Straight (not premultiplied) alpha, bytes in R, G, B, A order, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Draws the named picture at width x height pixels; false (and an empty image) for a name that
// platform/sprites.h does not declare or a size below 1.
bool DrawSprite(const std::string& name, int width, int height, Image& out);
bool IsKnownSprite(const std::string& name);

// White shapes whose alpha is their coverage, filling a width x height box: an ellipse, a ring
// whose line is `param` pixels wide, or a rectangle whose corners are rounded by `param` pixels.
enum class Mask : uint8_t { Ellipse, Ring, RoundedRect };
Image DrawMask(Mask mask, int width, int height, float param);

}  // namespace draw
