#include "platform/sdl/png_writer.h"

// The one place that compiles the PNG writer.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace sdl {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int pitch) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba, pitch) != 0;
}

}  // namespace sdl
