#pragma once
// Draws a DrawList with an SDL_Renderer.
//
// Everything is drawn at the pixel size it is shown at, so it stays sharp: shape masks
// (ellipses, rings, rounded rectangles) and generated pictures are made once per pixel size and
// tinted per draw; text is rendered by SDL2_ttf once per (text, pixel size, bold) and tinted per
// draw (the texture is white), laid out line by line (<br>, <size=N>, <b>; long lines wrap at
// spaces to the label's width), aligned in its rectangle and centred vertically. Polylines are
// anti-aliased triangle strips with round joins and caps; a translucent one is drawn opaque into
// an offscreen texture that is then blended once, so that its joins do not darken.
// Textures not used for ten seconds of frames are dropped.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/draw_list.h"

namespace sdl {

class Renderer {
public:
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The contents of the regular and the bold font file; without a regular font no text draws.
    void SetFonts(std::string regular, std::string bold);
    bool HasFonts() const { return !regular_.empty(); }

    // Clears the current target with the list's background and draws every command.
    void Draw(const DrawList& list);
    // Forgets every texture (after the device lost them); they are made again when needed.
    void DropTextures();

    struct Stats {
        int commands = 0;      // commands drawn in the last frame
        int calls = 0;         // SDL draw calls of the last frame
        int masks = 0;         // cached textures of each kind
        int sprites = 0;
        int texts = 0;
        int madeThisFrame = 0; // textures made in the last frame
    };
    Stats GetStats() const;

private:
    struct Tex {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
    };
    struct Piece {
        std::string key;  // text cache key
        std::string text;
        int px;
        bool bold;
        float x, y;       // from the rectangle's left and the text block's top
    };
    struct Layout {
        std::vector<Piece> pieces;
        float height = 0;
        uint64_t used = 0;
    };

    void FillRects();
    void DrawMaskAt(Mask mask, float cx, float cy, int w, int h, float param, Rgba color);
    void DrawSpriteCmd(const DrawCmd& c);
    void DrawTextCmd(const DrawCmd& c);
    void DrawLineCmd(const DrawCmd& c, const platform::Vec2* pts);
    void LineGeometry(const platform::Vec2* pts, uint32_t n, float width, Rgba color);
    Tex* MaskTexture(Mask mask, int w, int h, float param);
    Tex* SpriteTexture(const std::string& name, int w, int h);
    Tex* TextTexture(const Piece& piece);
    const Layout& LayoutFor(const DrawCmd& c);
    TTF_Font* Font(int px, bool bold);
    SDL_Texture* MakeTexture(const Image& img);
    void Trim();

    SDL_Renderer* r_;
    std::string regular_, bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<uint64_t, Tex> masks_;
    std::unordered_map<std::string, Tex> sprites_;
    std::unordered_map<std::string, Tex> texts_;
    std::unordered_map<std::string, Layout> layouts_;
    SDL_Texture* lineTarget_ = nullptr;
    int lineTargetW_ = 0, lineTargetH_ = 0;
    std::vector<SDL_FRect> rects_;
    Rgba rectColor_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::string keyScratch_;
    uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace sdl
