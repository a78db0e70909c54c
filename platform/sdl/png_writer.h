#pragma once
#include <cstdint>
#include <string>

namespace sdl {
// Writes 8-bit RGBA rows (stride `pitch` bytes) as a PNG file; false on failure.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int pitch);
}  // namespace sdl
