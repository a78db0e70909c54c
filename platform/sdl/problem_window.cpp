#include "platform/sdl/problem_window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

#ifndef DOTPATH_SYSTEM_FONT_DIR
#define DOTPATH_SYSTEM_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace sdl {

bool ShowProblemWindow(const std::string& title, const std::string& text, const std::string& fontFolder,
                       double seconds) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const int w = 640, h = 360;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_Texture* texture = nullptr;
    int tw = 0, th = 0;
    if (TTF_Init() == 0) {
        TTF_Font* font = nullptr;
        for (const std::string& dir : {std::string(DOTPATH_SYSTEM_FONT_DIR), fontFolder}) {
            const std::string path = (std::filesystem::path(dir) / "DejaVuSans.ttf").string();
            if (!dir.empty() && (font = TTF_OpenFont(path.c_str(), 20))) break;
        }
        if (font) {
            const std::string message = text + "\n\nPress any key to close.";
            if (SDL_Surface* s =
                    TTF_RenderUTF8_Blended_Wrapped(font, message.c_str(), {244, 246, 255, 255}, Uint32(w - 60))) {
                texture = SDL_CreateTextureFromSurface(renderer, s);
                tw = s->w;
                th = s->h;
                SDL_FreeSurface(s);
            }
            TTF_CloseFont(font);
        }
    }
    const bool visible = driver != "dummy" && driver != "offscreen";
    const Uint64 start = SDL_GetTicks64();
    for (bool open = true; open;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN ||
                e.type == SDL_FINGERDOWN)
                open = false;
        SDL_SetRenderDrawColor(renderer, 0x14, 0x1a, 0x2e, 255);
        SDL_RenderClear(renderer);
        if (texture) {
            SDL_Rect at{30, (h - th) / 2 > 20 ? (h - th) / 2 : 20, tw, th};
            SDL_RenderCopy(renderer, texture, nullptr, &at);
        }
        SDL_RenderPresent(renderer);
        if (!visible || (seconds > 0 && double(SDL_GetTicks64() - start) / 1000.0 >= seconds)) break;
        SDL_Delay(50);
    }
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (TTF_WasInit()) TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

}  // namespace sdl
