#include "platform/sdl/offscreen.h"

#include <SDL.h>

#include <memory>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/atomic_file.h"
#include "platform/core/engine.h"
#include "platform/data_folder.h"
#include "platform/draw/draw_list.h"
#include "platform/screen.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_platform.h"

#ifndef DOTPATH_SYSTEM_FONT_DIR
#define DOTPATH_SYSTEM_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace sdl {
namespace {

// Above this a picture would need more memory than a sheet of thousands of levels does.
constexpr long long kMaxPixels = 200'000'000;

std::string Font(const std::string& name) {
    model::FileText f = platform::DataFolder::ReadDiskFile(std::string(DOTPATH_SYSTEM_FONT_DIR "/") + name);
    if (!f.found) {
        const std::string dir = DefaultDataDir();
        if (!dir.empty()) f = platform::DataFolder::ReadDiskFile(dir + "/" + name);
    }
    return f.found ? f.text : "";
}

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

std::string RenderScenePng(const platform::SceneBuilder& build, int width, int height, const std::string& path) {
    if (width < 1 || height < 1 || (long long)width * height > kMaxPixels)
        return "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
    platform::Engine engine;
    platform::Screen screen;
    screen.SetSize(width, height);
    engine.SetService(&screen);
    engine.RegisterScene("Picture", build);
    if (!engine.LoadSceneNow("Picture")) return "the picture could not be built";
    draw::DrawList list;
    list.Build(engine, screen);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return std::string("no memory for the picture: ") + SDL_GetError();
    std::string error;
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
        {
            Renderer drawer(r);
            drawer.SetFonts(Font("DejaVuSans.ttf"), Font("DejaVuSans-Bold.ttf"));
            if (!drawer.HasFonts())
                error = "no font found, the picture would have no text";
            else
                drawer.Draw(list);
        }
        SDL_RenderFlush(r);
        SDL_DestroyRenderer(r);
    } else {
        error = std::string("no renderer for the picture: ") + SDL_GetError();
    }
    std::string png;
    if (error.empty()) {
        auto* px = static_cast<uint8_t*>(surface->pixels);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = px + size_t(y) * size_t(surface->pitch);
            for (int x = 0; x < width; ++x) row[x * 4 + 3] = 255;
        }
        // A picture of flat colours packs well at a low level, and a sheet of a thousand levels
        // is written in a fraction of the time of the default.
        stbi_write_png_compression_level = 2;
        stbi_write_force_png_filter = 1;
        if (!stbi_write_png_to_func(Append, &png, width, height, 4, px, surface->pitch))
            error = "the picture could not be encoded";
    }
    SDL_FreeSurface(surface);
    if (!error.empty()) return error;
    return platform::WriteFileAtomic(path, png);
}

}  // namespace sdl
