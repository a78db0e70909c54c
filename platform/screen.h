#pragma once
// The window or device screen. UI sizes are given in reference pixels of a 720 x 1280 portrait
// screen and scaled by UIScale(); screen positions are pixels, origin top-left, y down.
#include <string>

#include "platform/core/math.h"

namespace platform {

class Screen {
public:
    static constexpr float kReferenceWidth = 720;
    static constexpr float kReferenceHeight = 1280;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Reference pixels to screen pixels: the whole reference screen fits, portrait or not.
    float UIScale() const;
    Vec2 Size() const { return {float(width_), float(height_)}; }

private:
    int width_ = 720;
    int height_ = 1280;
};

// Asks of the system outside the game.
class System {
public:
    virtual ~System() = default;
    // http and https addresses only; false when refused or when it could not be opened.
    virtual bool OpenUrl(const std::string& url) = 0;
};

bool IsWebAddress(const std::string& url);

}  // namespace platform
