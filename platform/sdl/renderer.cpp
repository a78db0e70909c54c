#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/log.h"

namespace sdl {
namespace log = platform::log;
namespace {

constexpr uint64_t kKeepFrames = 600;  // unused textures go after this many frames
constexpr uint32_t kWhite = 0xffffff;
constexpr int kBakesPerFrame = 48;  // new baked-colour textures one frame may make
constexpr int kTile = 256;          // solid fill tiles are this many pixels square

int Px(float v) { return std::max(1, int(std::lround(v))); }

uint32_t RgbOf(Rgba c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : r_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0) log::Error(std::string("Text rendering could not start: ") + TTF_GetError());
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
    DropTextures();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
}

void Renderer::SetFonts(std::string regular, std::string bold) {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    for (auto& [k, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    texts_.clear();
    layouts_.clear();
    regular_ = std::move(regular);
    bold_ = std::move(bold);
}

void Renderer::DropTextures() {
    auto drop = [](auto& cache) {
        for (auto& entry : cache)
            if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        cache.clear();
    };
    drop(masks_);
    drop(sprites_);
    drop(texts_);
    drop(solids_);
    if (lineTarget_) SDL_DestroyTexture(lineTarget_);
    lineTarget_ = nullptr;
    lineTargetW_ = lineTargetH_ = 0;
}

Renderer::Stats Renderer::GetStats() const {
    Stats s = stats_;
    s.masks = int(masks_.size());
    s.sprites = int(sprites_.size());
    s.texts = int(texts_.size());
    return s;
}

uint32_t Renderer::BakeColour(Rgba c) { return software_ && bakeBudget_ > 0 ? RgbOf(c) : kWhite; }

SDL_Texture* Renderer::MakeTexture(const Image& img, uint32_t rgb, bool* opaque) {
    // A white picture goes up as it was drawn (its bytes are R, G, B, A); one with a colour baked
    // in (the software renderer's) is copied with the colour.
    const bool asDrawn = rgb == kWhite;
    SDL_Texture* t = SDL_CreateTexture(r_, asDrawn ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) return nullptr;
    const size_t n = size_t(img.width) * size_t(img.height);
    bool allOpaque = true;
    if (asDrawn) {
        for (size_t i = 0; i < n && allOpaque; ++i) allOpaque = img.rgba[i * 4 + 3] == 255;
        SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    } else {
        const uint32_t mr = rgb >> 16 & 0xff, mg = rgb >> 8 & 0xff, mb = rgb & 0xff;
        std::vector<uint32_t> argb(n);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &img.rgba[i * 4];
            argb[i] = uint32_t(p[3]) << 24 | (p[0] * mr / 255) << 16 | (p[1] * mg / 255) << 8 | (p[2] * mb / 255);
            allOpaque = allOpaque && p[3] == 255;
        }
        SDL_UpdateTexture(t, nullptr, argb.data(), img.width * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (opaque) *opaque = allOpaque;
    ++stats_.madeThisFrame;
    if (rgb != kWhite) --bakeBudget_;
    return t;
}

void Renderer::Blit(const Tex& t, Rgba color, const SDL_Rect& dst) {
    // A baked texture already has the colour; white modulation makes SDL skip the tinting.
    if (t.rgb == kWhite)
        SDL_SetTextureColorMod(t.texture, color.r, color.g, color.b);
    else
        SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, color.a);
    // An opaque picture drawn fully opaque is a plain copy.
    SDL_SetTextureBlendMode(t.texture, t.opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(r_, t.texture, nullptr, &dst);
    ++stats_.calls;
}

Renderer::Tex* Renderer::MaskTexture(Mask mask, int w, int h, float param, uint32_t rgb) {
    int q = std::clamp(int(std::lround(param * 4)), 0, 0xfffff);
    MaskKey key{uint64_t(mask) << 60 | uint64_t(std::min(w, 0xfffff)) << 40 | uint64_t(std::min(h, 0xfffff)) << 20 |
                    uint64_t(q),
                rgb};
    auto it = masks_.find(key);
    if (it == masks_.end()) {
        Tex t;
        t.texture = MakeTexture(DrawMask(mask, w, h, float(q) / 4), rgb);
        if (!t.texture) return nullptr;
        t.w = w;
        t.h = h;
        t.rgb = rgb;
        it = masks_.emplace(key, t).first;
    }
    it->second.used = frame_;
    return &it->second;
}

Renderer::Tex* Renderer::SpriteTexture(const std::string& name, int w, int h, uint32_t rgb) {
    keyScratch_ = name;
    keyScratch_ += '@';
    keyScratch_ += std::to_string(w);
    keyScratch_ += 'x';
    keyScratch_ += std::to_string(h);
    keyScratch_ += '#';
    keyScratch_ += std::to_string(rgb);
    auto it = sprites_.find(keyScratch_);
    if (it == sprites_.end()) {
        Image img;
        Tex t;
        if (DrawSprite(name, w, h, img)) {
            t.texture = MakeTexture(img, rgb, &t.opaque);
            t.w = w;
            t.h = h;
            t.rgb = rgb;
            if (t.texture) SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
        }
        // An unknown name is remembered too (as nothing), so that it is not looked up again.
        it = sprites_.emplace(keyScratch_, t).first;
    }
    it->second.used = frame_;
    return it->second.texture ? &it->second : nullptr;
}

TTF_Font* Renderer::Font(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& bytes = bold && !bold_.empty() ? bold_ : regular_;
    if (bytes.empty()) return nullptr;
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, px);
    if (!f) {
        log::Error(std::string("Font could not be opened: ") + TTF_GetError());
        return nullptr;
    }
    if (bold && bold_.empty()) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

Renderer::Tex* Renderer::TextTexture(const Piece& piece, uint32_t rgb) {
    keyScratch_ = piece.key;
    keyScratch_ += '#';
    keyScratch_ += std::to_string(rgb);
    auto it = texts_.find(keyScratch_);
    if (it == texts_.end()) {
        Tex t;
        if (TTF_Font* f = Font(piece.px, piece.bold)) {
            SDL_Color fg{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, piece.text.c_str(), fg)) {
                t.texture = SDL_CreateTextureFromSurface(r_, s);
                t.w = s->w;
                t.h = s->h;
                t.rgb = rgb;
                SDL_FreeSurface(s);
                if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
                ++stats_.madeThisFrame;
                if (rgb != kWhite) --bakeBudget_;
            }
        }
        it = texts_.emplace(keyScratch_, t).first;
    }
    it->second.used = frame_;
    return it->second.texture ? &it->second : nullptr;
}

const Renderer::Layout& Renderer::LayoutFor(const DrawCmd& c) {
    const int maxW = Px(c.w);
    keyScratch_.clear();
    keyScratch_ += c.bold ? 'b' : 'r';
    keyScratch_ += char('0' + int(c.align));
    keyScratch_ += std::to_string(c.param) + '*' + std::to_string(c.scale) + '/' + std::to_string(maxW) + '|';
    keyScratch_ += *c.text;
    auto found = layouts_.find(keyScratch_);
    if (found != layouts_.end()) {
        found->second.used = frame_;
        return found->second;
    }
    Layout layout;
    layout.used = frame_;
    const int basePx = Px(c.param * c.scale);
    float top = 0;
    struct Tok {
        std::string text;
        int px;
        bool bold;
        bool space;
    };
    for (const platform::TextLine& line : platform::ParseRichText(*c.text, c.param, c.bold)) {
        std::vector<Tok> toks;
        for (const platform::TextRun& run : line) {
            int px = Px(run.size * c.scale);
            for (size_t i = 0; i < run.text.size();) {
                bool space = run.text[i] == ' ';
                size_t j = i;
                while (j < run.text.size() && (run.text[j] == ' ') == space) ++j;
                toks.push_back({run.text.substr(i, j - i), px, run.bold, space});
                i = j;
            }
        }
        // Greedy wrapping at spaces; a word wider than the rectangle keeps a line of its own.
        std::vector<std::vector<Tok>> rows(1);
        float rowW = 0, pendingW = 0;
        std::vector<Tok> pending;
        for (Tok& t : toks) {
            TTF_Font* f = Font(t.px, t.bold);
            if (!f) continue;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, t.text.c_str(), &w, &h);
            if (t.space) {
                pending.push_back(t);
                pendingW += float(w);
                continue;
            }
            if (!rows.back().empty() && rowW + pendingW + float(w) > float(maxW)) {
                rows.emplace_back();
                rowW = 0;
            } else {
                for (Tok& s : pending) rows.back().push_back(s);
                rowW += pendingW;
            }
            pending.clear();
            pendingW = 0;
            rows.back().push_back(t);
            rowW += float(w);
        }
        for (auto& row : rows) {
            // Consecutive words of one style make one piece.
            std::vector<Piece> pieces;
            for (Tok& t : row) {
                if (!pieces.empty() && pieces.back().px == t.px && pieces.back().bold == t.bold)
                    pieces.back().text += t.text;
                else
                    pieces.push_back({"", t.text, t.px, t.bold, 0, 0});
            }
            int ascent = 0, descent = 0;
            float width = 0;
            std::vector<int> asc, widths;
            for (Piece& p : pieces) {
                TTF_Font* f = Font(p.px, p.bold);
                int w = 0, h = 0;
                TTF_SizeUTF8(f, p.text.c_str(), &w, &h);
                asc.push_back(TTF_FontAscent(f));
                widths.push_back(w);
                ascent = std::max(ascent, TTF_FontAscent(f));
                descent = std::max(descent, TTF_FontLineSkip(f) - TTF_FontAscent(f));
                width += float(w);
            }
            if (pieces.empty()) {
                if (TTF_Font* f = Font(basePx, c.bold)) {
                    ascent = TTF_FontAscent(f);
                    descent = TTF_FontLineSkip(f) - ascent;
                }
            }
            float x = 0;
            if (c.align == platform::TextAlign::Center)
                x = (c.w - width) * 0.5f;
            else if (c.align == platform::TextAlign::Right)
                x = c.w - width;
            for (size_t i = 0; i < pieces.size(); ++i) {
                Piece& p = pieces[i];
                p.x = x;
                p.y = top + float(ascent - asc[i]);
                p.key = std::string(p.bold ? "b" : "r") + std::to_string(p.px) + '|' + p.text;
                x += float(widths[i]);
                layout.pieces.push_back(std::move(p));
            }
            top += float(ascent + descent);
        }
    }
    layout.height = top;
    return layouts_.emplace(keyScratch_, std::move(layout)).first->second;
}

Renderer::Tex* Renderer::SolidTile(uint32_t rgb) {
    auto it = solids_.find(rgb);
    if (it == solids_.end()) {
        Tex t;
        t.texture = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTile, kTile);
        if (!t.texture) return nullptr;
        std::vector<uint32_t> px(size_t(kTile) * kTile, 0xff000000u | rgb);
        SDL_UpdateTexture(t.texture, nullptr, px.data(), kTile * 4);
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
        t.w = t.h = kTile;
        t.opaque = true;
        ++stats_.madeThisFrame;
        it = solids_.emplace(rgb, t).first;
    }
    it->second.used = frame_;
    return &it->second;
}

void Renderer::CopyFill(const SDL_FRect* rects, int n, Rgba color) {
    Tex* tile = SolidTile(RgbOf(color));
    if (!tile) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, color.r, color.g, color.b, 255);
        SDL_RenderFillRectsF(r_, rects, n);
        ++stats_.calls;
        return;
    }
    // Pixel edges as SDL's own fill rounds them. One colour, opaque: the order does not
    // matter, so rectangles that touch along a row or a column are merged (wall pieces of
    // neighbouring cells, straight runs of a path) and copied once.
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    boxes.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Box b{int(std::lround(rects[i].x)), int(std::lround(rects[i].y)), int(std::lround(rects[i].x + rects[i].w)),
              int(std::lround(rects[i].y + rects[i].h))};
        if (b.x1 > b.x0 && b.y1 > b.y0) boxes.push_back(b);
    }
    auto merge = [&](bool rows) {
        std::sort(boxes.begin(), boxes.end(), [rows](const Box& a, const Box& b) {
            return rows ? std::tie(a.y0, a.y1, a.x0) < std::tie(b.y0, b.y1, b.x0)
                        : std::tie(a.x0, a.x1, a.y0) < std::tie(b.x0, b.x1, b.y0);
        });
        size_t out = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            Box& last = boxes[out > 0 ? out - 1 : 0];
            const Box& b = boxes[i];
            if (out > 0 && rows && b.y0 == last.y0 && b.y1 == last.y1 && b.x0 <= last.x1)
                last.x1 = std::max(last.x1, b.x1);
            else if (out > 0 && !rows && b.x0 == last.x0 && b.x1 == last.x1 && b.y0 <= last.y1)
                last.y1 = std::max(last.y1, b.y1);
            else
                boxes[out++] = b;
        }
        boxes.resize(out);
    };
    if (boxes.size() > 1) {
        merge(true);
        merge(false);
    }
    for (const Box& b : boxes) {
        const int x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
        for (int y = y0; y < y1; y += kTile)
            for (int x = x0; x < x1; x += kTile) {
                SDL_Rect src{0, 0, std::min(kTile, x1 - x), std::min(kTile, y1 - y)};
                SDL_Rect dst{x, y, src.w, src.h};
                SDL_RenderCopy(r_, tile->texture, &src, &dst);
                ++stats_.calls;
            }
    }
}

bool Renderer::CoversScreen(const DrawCmd& c, int w, int h) {
    if (c.color.a != 255 || c.x > 0.5f || c.y > 0.5f || c.x + c.w < float(w) - 0.5f || c.y + c.h < float(h) - 0.5f)
        return false;
    if (c.op == DrawOp::Rect) return true;
    if (c.op != DrawOp::Sprite) return false;
    int sw = Px(c.w), sh = Px(c.h);
    int mw = sw > 256 ? (sw + 15) / 16 * 16 : sw, mh = sh > 256 ? (sh + 15) / 16 * 16 : sh;
    Tex* t = SpriteTexture(*c.text, mw, mh, kWhite);
    return t && t->opaque;
}

void Renderer::FillRects() {
    if (rects_.empty()) return;
    if (software_ && rectColor_.a == 255) {
        CopyFill(rects_.data(), int(rects_.size()), rectColor_);
        rects_.clear();
        return;
    }
    SDL_SetRenderDrawBlendMode(r_, rectColor_.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, rectColor_.r, rectColor_.g, rectColor_.b, rectColor_.a);
    SDL_RenderFillRectsF(r_, rects_.data(), int(rects_.size()));
    ++stats_.calls;
    rects_.clear();
}

void Renderer::DrawMaskAt(Mask mask, float cx, float cy, int w, int h, float param, Rgba color) {
    Tex* t = MaskTexture(mask, w, h, param, BakeColour(color));
    if (!t) return;
    SDL_Rect dst{int(std::lround(cx - float(w) * 0.5f)), int(std::lround(cy - float(h) * 0.5f)), w, h};
    // An opaque rounded rectangle on the software renderer: only its corners need blending (the
    // mask is fully opaque elsewhere), so the rest is a plain fill.
    const int r = int(std::ceil(float(int(std::lround(param * 4))) / 4));
    if (mask != Mask::RoundedRect || !software_ || color.a != 255 || r * 2 >= std::min(w, h) || w * h < 48 * 48) {
        Blit(*t, color, dst);
        return;
    }
    const float x = float(dst.x), y = float(dst.y), fw = float(w), fh = float(h), fr = float(r);
    const SDL_FRect body[3] = {
        {x + fr, y, fw - 2 * fr, fh}, {x, y + fr, fr, fh - 2 * fr}, {x + fw - fr, y + fr, fr, fh - 2 * fr}};
    CopyFill(body, 3, color);
    if (t->rgb == kWhite)
        SDL_SetTextureColorMod(t->texture, color.r, color.g, color.b);
    else
        SDL_SetTextureColorMod(t->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t->texture, 255);
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    for (int corner = 0; corner < 4; ++corner) {
        const int sx = corner % 2 ? w - r : 0, sy = corner / 2 ? h - r : 0;
        const SDL_Rect src{sx, sy, r, r}, to{dst.x + sx, dst.y + sy, r, r};
        SDL_RenderCopy(r_, t->texture, &src, &to);
    }
    stats_.calls += 4;
}

void Renderer::DrawSpriteCmd(const DrawCmd& c) {
    // Big pictures are made on a 16 px grid of sizes and stretched the last bit, so that a
    // slightly different size does not make a new full-screen picture.
    int w = Px(c.w), h = Px(c.h);
    int mw = w > 256 ? (w + 15) / 16 * 16 : w, mh = h > 256 ? (h + 15) / 16 * 16 : h;
    // Only small pictures (icons) get a baked colour; white leaves big ones as they are.
    uint32_t rgb = mw * mh <= 256 * 256 ? BakeColour(c.color) : kWhite;
    Tex* t = SpriteTexture(*c.text, mw, mh, rgb);
    if (!t) return;
    Blit(*t, c.color, SDL_Rect{int(std::lround(c.x)), int(std::lround(c.y)), w, h});
}

void Renderer::DrawTextCmd(const DrawCmd& c) {
    if (!HasFonts()) return;
    const Layout& layout = LayoutFor(c);
    const uint32_t rgb = BakeColour(c.color);
    float top = std::round(c.y + (c.h - layout.height) * 0.5f);
    for (const Piece& p : layout.pieces) {
        Tex* t = TextTexture(p, rgb);
        if (!t) continue;
        Blit(*t, c.color, SDL_Rect{int(std::lround(c.x + p.x)), int(std::lround(top + p.y)), t->w, t->h});
    }
}

void Renderer::LineGeometry(const platform::Vec2* pts, uint32_t n, float width, Rgba color) {
    const float hw = width * 0.5f, inner = std::max(0.0f, hw - 0.5f), outer = hw + 0.5f;
    const Rgba solid{color.r, color.g, color.b, 255};
    verts_.clear();
    indices_.clear();
    partials_.clear();
    std::vector<SDL_FRect> cores;
    // A band across the line from a to b (pixel rows or columns) at full cover where it covers
    // a whole pixel and at partial cover on its two edge rows.
    auto band = [&](float lo, float hi, float from, float to, bool horizontal) {
        float a = std::ceil(lo), b = std::floor(hi);
        auto push = [&](float p0, float p1, float cover, bool core) {
            if (p1 <= p0 || cover <= 0.004f) return;
            SDL_FRect r =
                horizontal ? SDL_FRect{from, p0, to - from, p1 - p0} : SDL_FRect{p0, from, p1 - p0, to - from};
            if (core)
                cores.push_back(r);
            else
                partials_.push_back({uint8_t(std::lround(std::min(1.0f, cover) * 255)), r});
        };
        if (b < a) {  // thinner than a pixel, inside one row
            push(std::floor(lo), std::floor(lo) + 1, hi - lo, false);
            return;
        }
        push(a, b, 1, true);
        push(a - 1, a, a - lo, false);
        push(b, b + 1, hi - b, false);
    };
    for (uint32_t i = 0; i + 1 < n; ++i) {
        platform::Vec2 a = pts[i], b = pts[i + 1], d = b - a;
        float len = d.Length();
        if (len < 1e-3f) continue;
        if (std::fabs(d.y) < 0.01f) {
            band(a.y - hw, a.y + hw, std::round(std::min(a.x, b.x)), std::round(std::max(a.x, b.x)), true);
            continue;
        }
        if (std::fabs(d.x) < 0.01f) {
            band(a.x - hw, a.x + hw, std::round(std::min(a.y, b.y)), std::round(std::max(a.y, b.y)), false);
            continue;
        }
        platform::Vec2 nrm{-d.y / len, d.x / len};
        int base = int(verts_.size());
        SDL_Color on{color.r, color.g, color.b, 255}, off{color.r, color.g, color.b, 0};
        for (platform::Vec2 p : {a, b}) {
            verts_.push_back({{p.x + nrm.x * outer, p.y + nrm.y * outer}, off, {0, 0}});
            verts_.push_back({{p.x + nrm.x * inner, p.y + nrm.y * inner}, on, {0, 0}});
            verts_.push_back({{p.x - nrm.x * inner, p.y - nrm.y * inner}, on, {0, 0}});
            verts_.push_back({{p.x - nrm.x * outer, p.y - nrm.y * outer}, off, {0, 0}});
        }
        for (int k = 0; k < 3; ++k) {  // three bands across: fringe, core, fringe
            int a0 = base + k, a1 = base + k + 1, b0 = base + 4 + k, b1 = base + 5 + k;
            indices_.insert(indices_.end(), {a0, a1, b1, a0, b1, b0});
        }
    }
    if (!cores.empty() && software_) {
        CopyFill(cores.data(), int(cores.size()), solid);
    } else if (!cores.empty()) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, color.r, color.g, color.b, 255);
        SDL_RenderFillRectsF(r_, cores.data(), int(cores.size()));
        ++stats_.calls;
    }
    if (!partials_.empty()) {
        // Edge rows of one cover go together (a path on a grid has only a few).
        std::sort(partials_.begin(), partials_.end(),
                  [](const Partial& x, const Partial& y) { return x.alpha < y.alpha; });
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        for (size_t i = 0; i < partials_.size();) {
            size_t j = i;
            cores.clear();
            while (j < partials_.size() && partials_[j].alpha == partials_[i].alpha)
                cores.push_back(partials_[j++].rect);
            SDL_SetRenderDrawColor(r_, color.r, color.g, color.b, partials_[i].alpha);
            SDL_RenderFillRectsF(r_, cores.data(), int(cores.size()));
            ++stats_.calls;
            i = j;
        }
    }
    if (!indices_.empty()) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r_, nullptr, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
        ++stats_.calls;
    }
    // Round caps at the ends and round joins where the line turns.
    int d = Px(width);
    for (uint32_t i = 0; i < n; ++i) {
        if (i > 0 && i + 1 < n) {
            platform::Vec2 u = pts[i] - pts[i - 1], v = pts[i + 1] - pts[i];
            float lu = u.Length(), lv = v.Length();
            if (lu > 1e-3f && lv > 1e-3f && (u.x * v.x + u.y * v.y) / (lu * lv) > 0.9999f) continue;  // straight on
        }
        DrawMaskAt(Mask::Ellipse, pts[i].x, pts[i].y, d, d, 0, solid);
    }
}

void Renderer::DrawLineCmd(const DrawCmd& c, const platform::Vec2* pts) {
    if (c.color.a == 255 || !SDL_RenderTargetSupported(r_)) {
        LineGeometry(pts, c.count, c.param, c.color);
        return;
    }
    // Translucent: draw it opaque offscreen, then blend the result once.
    int sw = 0, sh = 0;
    SDL_GetRendererOutputSize(r_, &sw, &sh);
    if (!lineTarget_ || lineTargetW_ != sw || lineTargetH_ != sh) {
        if (lineTarget_) SDL_DestroyTexture(lineTarget_);
        lineTarget_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
        lineTargetW_ = sw;
        lineTargetH_ = sh;
        if (!lineTarget_) {
            LineGeometry(pts, c.count, c.param, c.color);
            return;
        }
        SDL_SetTextureBlendMode(lineTarget_, SDL_BLENDMODE_BLEND);
    }
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (uint32_t i = 1; i < c.count; ++i) {
        x0 = std::min(x0, pts[i].x);
        y0 = std::min(y0, pts[i].y);
        x1 = std::max(x1, pts[i].x);
        y1 = std::max(y1, pts[i].y);
    }
    float m = c.param * 0.5f + 2;
    SDL_Rect box{std::max(0, int(std::floor(x0 - m))), std::max(0, int(std::floor(y0 - m))), 0, 0};
    box.w = std::min(sw, int(std::ceil(x1 + m))) - box.x;
    box.h = std::min(sh, int(std::ceil(y1 + m))) - box.y;
    if (box.w <= 0 || box.h <= 0) return;
    SDL_SetRenderTarget(r_, lineTarget_);
    // Cleared to the line's own colour with no alpha: its soft edges then keep their colour.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, c.color.r, c.color.g, c.color.b, 0);
    SDL_RenderFillRect(r_, &box);
    LineGeometry(pts, c.count, c.param, c.color);
    SDL_SetRenderTarget(r_, nullptr);
    SDL_SetTextureAlphaMod(lineTarget_, c.color.a);
    SDL_RenderCopy(r_, lineTarget_, &box, &box);
    stats_.calls += 2;
}

void Renderer::Draw(const DrawList& list) {
    ++frame_;
    stats_.calls = 0;
    stats_.madeThisFrame = 0;
    stats_.commands = int(list.Commands().size());
    bakeBudget_ = kBakesPerFrame;
    Rgba bg = ToRgba(list.Background());
    int sw = 0, sh = 0;
    SDL_GetRendererOutputSize(r_, &sw, &sh);
    if (!list.Commands().empty() && CoversScreen(list.Commands().front(), sw, sh)) {
        // The backdrop hides the clear.
    } else {
        // SDL's own clear, also on the software renderer: a full-screen copy costs more than
        // the cache it leaves warm is worth.
        SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(r_);
    }
    const platform::Vec2* points = list.Points().data();
    for (const DrawCmd& c : list.Commands()) {
        if (c.op == DrawOp::Rect) {
            if (!rects_.empty() && !(rectColor_ == c.color)) FillRects();
            rectColor_ = c.color;
            rects_.push_back({c.x, c.y, c.w, c.h});
            continue;
        }
        FillRects();
        switch (c.op) {
            case DrawOp::Mask:
                DrawMaskAt(c.mask, c.x + c.w * 0.5f, c.y + c.h * 0.5f, Px(c.w), Px(c.h), c.param, c.color);
                break;
            case DrawOp::Sprite: DrawSpriteCmd(c); break;
            case DrawOp::Text: DrawTextCmd(c); break;
            case DrawOp::Line: DrawLineCmd(c, points + c.first); break;
            case DrawOp::Rect: break;
        }
    }
    FillRects();
    if (frame_ % 120 == 0) Trim();
}

void Renderer::Trim() {
    auto sweep = [&](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame_ - it->second.used > kKeepFrames) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(masks_);
    sweep(sprites_);
    sweep(texts_);
    sweep(solids_);
    for (auto it = layouts_.begin(); it != layouts_.end();)
        it = frame_ - it->second.used > kKeepFrames ? layouts_.erase(it) : std::next(it);
    // Fonts of many sizes (an animated size): close them all, the ones in use reopen.
    if (fonts_.size() > 16) {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
        fonts_.clear();
    }
}

}  // namespace sdl
