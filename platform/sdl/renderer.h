#pragma once
// Draws a DrawList with an SDL_Renderer.
//
// Everything is drawn at the pixel size it is shown at, so it stays sharp: shape masks
// (ellipses, rings, rounded rectangles) and generated pictures are made once per pixel size;
// text is rendered by SDL2_ttf once per (text, pixel size, bold), laid out line by line (<br>,
// <size=N>, <b>; long lines wrap at spaces to the label's width), aligned in its rectangle and
// centred vertically. Textures are white and tinted per draw; on SDL's software renderer, whose
// tinting blitters are slow, the colour is baked into the texture instead (cached per colour,
// with a per-frame limit on new ones so that a colour animation does not make a texture a frame
// for ever).
//
// Polylines: axis-aligned segments are rectangles with anti-aliased long edges, other segments
// anti-aliased triangle strips (SDL_RenderGeometry); round joins at turns and round caps at the
// ends. On the software renderer opaque fills and the clear are copies from a solid tile, and
// the clear is left out when the first thing drawn covers the screen. A translucent polyline is drawn opaque into an
// offscreen texture that is then blended once, so that where its pieces overlap it does not darken. Textures not used
// for 600 frames are dropped.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw/draw_list.h"

namespace sdl {

using draw::DrawCmd;
using draw::DrawList;
using draw::DrawMask;
using draw::DrawOp;
using draw::DrawSprite;
using draw::Image;
using draw::Mask;
using draw::Rgba;
using draw::ToRgba;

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
        int commands = 0;  // commands drawn in the last frame
        int calls = 0;     // SDL draw calls of the last frame
        int masks = 0;     // cached textures of each kind
        int sprites = 0;
        int texts = 0;
        int madeThisFrame = 0;  // textures made in the last frame
    };
    Stats GetStats() const;

private:
    struct Tex {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
        bool opaque = false;      // every pixel's alpha is 255
        uint32_t rgb = 0xffffff;  // the colour baked in (white: tinted when drawn)
    };
    struct MaskKey {
        uint64_t shape;  // mask, size and parameter
        uint32_t rgb;    // the baked colour, or white
        bool operator==(const MaskKey&) const = default;
    };
    struct MaskKeyHash {
        size_t operator()(const MaskKey& k) const { return size_t(k.shape * 0x9e3779b97f4a7c15ull ^ k.rgb); }
    };
    struct Partial {
        uint8_t alpha;
        SDL_FRect rect;
    };
    struct Piece {
        std::string key;  // text cache key
        std::string text;
        int px;
        bool bold;
        float x, y;  // from the rectangle's left and the text block's top
    };
    struct Layout {
        std::vector<Piece> pieces;
        float height = 0;
        uint64_t used = 0;
    };

    void FillRects();
    // Opaque fills on the software renderer: copies from a solid tile of the colour (SDL's
    // fill routine uses non-temporal stores, which evict the frame from the cache).
    void CopyFill(const SDL_FRect* rects, int n, Rgba color);
    Tex* SolidTile(uint32_t rgb);
    bool CoversScreen(const DrawCmd& c, int w, int h);
    void DrawMaskAt(Mask mask, float cx, float cy, int w, int h, float param, Rgba color);
    void Blit(const Tex& t, Rgba color, const SDL_Rect& dst);
    // The colour a texture is made in: the draw's colour where it is baked, else white.
    uint32_t BakeColour(Rgba c);
    void DrawSpriteCmd(const DrawCmd& c);
    void DrawTextCmd(const DrawCmd& c);
    void DrawLineCmd(const DrawCmd& c, const platform::Vec2* pts);
    void LineGeometry(const platform::Vec2* pts, uint32_t n, float width, Rgba color);
    Tex* MaskTexture(Mask mask, int w, int h, float param, uint32_t rgb);
    Tex* SpriteTexture(const std::string& name, int w, int h, uint32_t rgb);
    Tex* TextTexture(const Piece& piece, uint32_t rgb);
    const Layout& LayoutFor(const DrawCmd& c);
    TTF_Font* Font(int px, bool bold);
    SDL_Texture* MakeTexture(const Image& img, uint32_t rgb, bool* opaque = nullptr);
    void Trim();

    SDL_Renderer* r_;
    std::string regular_, bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<MaskKey, Tex, MaskKeyHash> masks_;
    std::unordered_map<std::string, Tex> sprites_;
    std::unordered_map<std::string, Tex> texts_;
    std::unordered_map<std::string, Layout> layouts_;
    std::unordered_map<uint32_t, Tex> solids_;
    SDL_Texture* lineTarget_ = nullptr;
    int lineTargetW_ = 0, lineTargetH_ = 0;
    std::vector<SDL_FRect> rects_;
    Rgba rectColor_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<Partial> partials_;
    bool software_ = false;
    int bakeBudget_ = 0;
    std::string keyScratch_;
    uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace sdl
