// Pixels drawn by the real platform (dummy video driver, software renderer), read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/graphics.h"
#include "platform/sprites.h"
#include "sdl_host.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::Vec2;
using sdl_test::SdlHost;

// Builds small scenes, runs a frame and compares pixels of the result with expected colours,
// allowing a small tolerance per channel. Screen takes the copy of the frame, and Near does the
// comparison. World points go through ToScreen, which repeats the camera set up by AddCamera and
// the 720 by 1280 window, so the three must change together. Pictures are placed in world units
// with y up, images and labels in reference pixels from the top left with y down. The screenshot
// test reads a saved PNG instead of the renderer.
struct Px {
    int r, g, b;
};

class Screen {
public:
    // Draws a fresh frame and copies it, so later frames don't change this object. Rows are packed
    // without padding, w * 4 bytes each, which the indexing in At relies on.
    explicit Screen(sdl::SdlPlatform& p) {
        p.DrawFrame(false);
        SDL_GetRendererOutputSize(p.GetRenderer(), &w_, &h_);
        px_.resize(size_t(w_) * size_t(h_) * 4);
        SDL_RenderReadPixels(p.GetRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px_.data(), w_ * 4);
    }
    // There is no bounds check: x and y must lie inside the frame.
    Px At(int x, int y) const {
        const uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Fractions are cut off, not rounded: world (0.1, 3.2) maps to (372.8, 230.4) and reads pixel
    // (372, 230).
    Px At(Vec2 p) const { return At(int(p.x), int(p.y)); }
    int W() const { return w_; }
    int H() const { return h_; }

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
};

::testing::AssertionResult Near(Px got, unsigned hex, int tolerance = 1) {
    // Each channel is compared on its own, so the tolerance absorbs rounding from blending without
    // letting one channel's error hide in a sum.
    Px want{int(hex >> 16 & 0xff), int(hex >> 8 & 0xff), int(hex & 0xff)};
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    char buf[96];
    std::snprintf(buf, sizeof buf, "got #%02x%02x%02x, want #%06x", got.r, got.g, got.b, hex);
    return ::testing::AssertionFailure() << buf;
}

constexpr unsigned kBg = 0x203040, kDot = 0xf0c040;

void AddCamera(Scene& s, unsigned background = kBg) {
    auto* cam = s.CreateObject("Camera")->AddComponent<platform::Camera>();
    cam->halfHeight = 5;  // 1280 px high: 128 px per unit, origin at (360, 640)
    cam->background = Color::Rgb(background);
}

platform::Picture* AddPicture(Scene& s, platform::Vec3 at, platform::Shape shape, Vec2 size, unsigned color,
                              int layer = 0) {
    GameObject* g = s.CreateObject("Picture");
    g->SetLocalPosition(at);
    auto* p = g->AddComponent<platform::Picture>();
    p->shape = shape;
    p->size = size;
    p->color = Color::Rgb(color);
    p->layer = layer;
    return p;
}

platform::UIImage* AddImage(Scene& s, float x, float y, float w, float h, unsigned color, int layer) {
    GameObject* g = s.CreateObject("Image");
    auto* r = g->AddComponent<platform::UIRect>();
    // With anchor and pivot both at the top left, the offset is the image's own top left corner,
    // in window pixels while the UI scale is 1.
    r->anchor = r->pivot = {0, 0};
    r->offset = {x, y};
    r->size = {w, h};
    r->layer = layer;
    auto* img = g->AddComponent<platform::UIImage>();
    img->color = Color::Rgb(color);
    return img;
}

// World y points up and pixel rows go down, hence the minus: (-1, 1) becomes (232, 512).
Vec2 ToScreen(float x, float y) { return {360 + x * 128, 640 - y * 128}; }

TEST(Render, BoardOfDotsShowsDotColourAtCentresAndBackgroundBetween) {
    SdlHost host;
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](Scene& s) {
        AddCamera(s);
        GameObject* board = s.CreateObject("Board");
        board->SetLocalPosition({-1, 1, 0});  // dots are children: offsets add up
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                GameObject* d = s.CreateObject("Dot", board);
                d->SetLocalPosition({float(col), float(-row), 0});
                auto* p = d->AddComponent<platform::Picture>();
                p->size = {0.5f, 0.5f};
                p->color = Color::Rgb(kDot);
            }
    }));
    host.Platform().RunFrame();
    Screen screen(host.Platform());
    ASSERT_EQ(screen.W(), 720);
    ASSERT_EQ(screen.H(), 1280);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // The board's offset (-1, 1) plus the dot's (col, -row): row 0, column 2 sits at (1,
            // 1), pixel (488, 512).
            float x = float(col - 1), y = float(1 - row);
            EXPECT_TRUE(Near(screen.At(ToScreen(x, y)), kDot)) << "dot " << row << "," << col;
            // A dot reaches 0.25 units, or 32 px, from its centre, and neighbours are 128 px
            // apart. Half a unit is 64 px, clear of both.
            EXPECT_TRUE(Near(screen.At(ToScreen(x + 0.5f, y)), kBg)) << "right of dot " << row << "," << col;
            EXPECT_TRUE(Near(screen.At(ToScreen(x, y - 0.5f)), kBg)) << "below dot " << row << "," << col;
        }
    // Anti-aliased rims: a pixel that the edge crosses (at 45 degrees) is neither colour.
    Px rim = screen.At(382, 617);
    // The pixel's middle is 22.5 px right of and above the centre dot's middle, about 31.8 px
    // away, so the 32 px edge runs through it. The wider tolerance of 8 demands a real blend, not
    // a rounding difference.
    EXPECT_FALSE(Near(rim, kDot, 8));
    EXPECT_FALSE(Near(rim, kBg, 8));
}

TEST(Render, DrawOrderBackdropWorldByLayerThenUi) {
    SdlHost host;
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](Scene& s) {
        AddCamera(s);
        // Layer -1 puts this UI image behind the world's pictures, while the white one at layer 0
        // further down lands in front of them.
        AddImage(s, 0, 0, 720, 640, 0x404040, -1);  // backdrop: the top half
        // Same layer: later in the hierarchy on top. A higher layer beats the hierarchy.
        AddPicture(s, {0, 3, 0}, platform::Shape::Rect, {1, 1}, 0xff0000, 1);
        // The three squares overlap in a row: red spans x -0.5 to 0.5, blue 0 to 1, green 0.5 to
        // 1.5. So x = 0.1 tests red against blue only, and x = 0.7 blue against green only.
        AddPicture(s, {0.5f, 3, 0}, platform::Shape::Rect, {1, 1}, 0x0000ff, 0);
        AddPicture(s, {1.0f, 3, 0}, platform::Shape::Rect, {1, 1}, 0x00ff00, 0);
        // Covers pixels 340 to 380 by 240 to 280, over the middle of the red square. The world's
        // layer 1 must not lift that square above the UI's layer 0.
        AddImage(s, 340, 240, 40, 40, 0xffffff, 0);  // in front of everything
        AddPicture(s, {-2, -2, 0}, platform::Shape::Rect, {1, 1}, 0xff00ff)->SetEnabled(false);
        GameObject* off = s.CreateObject("Inactive");
        off->SetLocalPosition({2, -2, 0});
        off->AddComponent<platform::Picture>()->color = Color::Rgb(0xff00ff);
        off->SetActive(false);
    }));
    host.Platform().RunFrame();
    Screen screen(host.Platform());
    EXPECT_TRUE(Near(screen.At(20, 20), 0x404040));                // backdrop over the camera's clear
    EXPECT_TRUE(Near(screen.At(20, 1200), kBg));                   // no backdrop below
    EXPECT_TRUE(Near(screen.At(ToScreen(0.1f, 3.2f)), 0xff0000));  // layer 1 over the blue of layer 0
    EXPECT_TRUE(Near(screen.At(ToScreen(0.7f, 3.2f)), 0x00ff00));  // green after blue in the hierarchy
    EXPECT_TRUE(Near(screen.At(ToScreen(0.7f, 2.6f)), 0x00ff00));
    EXPECT_TRUE(Near(screen.At(360, 260), 0xffffff));     // UI in front of the world
    EXPECT_TRUE(Near(screen.At(ToScreen(-2, -2)), kBg));  // disabled component
    EXPECT_TRUE(Near(screen.At(ToScreen(2, -2)), kBg));   // inactive object
}

TEST(Render, PolylinesAreSolidAlongSegmentsAndJoinsOpaqueOrNot) {
    SdlHost host;
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](Scene& s) {
        AddCamera(s, 0x000000);
        for (int k = 0; k < 2; ++k) {
            GameObject* g = s.CreateObject(k ? "Translucent" : "Opaque");
            g->SetLocalPosition({-2, k ? -1.0f : 2.0f, 0});  // points are local to the object
            auto* line = g->AddComponent<platform::Polyline>();
            line->width = 0.3f;
            // Segments drawn one over the other would blend twice where they meet: half alpha over
            // half alpha gives 0.75, about 0xbf, where the check below wants 0x80 throughout.
            line->color = k ? Color::Rgb(0xffffff, 0.5f) : Color::Rgb(0x40c0ff);
            // In the world the opaque line runs through (-2, 2), (0, 2), (0, 3) and (1, 3); the
            // translucent one has the same shape 3 units lower.
            Vec2 pts[] = {{0, 0}, {2, 0}, {2, 1}, {3, 1}};
            line->SetPositionCount(4);
            for (int i = 0; i < 4; ++i) line->SetPosition(i, {pts[i].x, pts[i].y, 0});
        }
    }));
    host.Platform().RunFrame();
    Screen screen(host.Platform());
    // Opaque line: mid-segment, at the joins, at the round caps, and nothing beside it.
    for (Vec2 p : {Vec2{-1, 2}, Vec2{0, 2}, Vec2{0, 2.5f}, Vec2{0, 3}, Vec2{-2, 2}, Vec2{1, 3}, Vec2{-2.1f, 2}})
        EXPECT_TRUE(Near(screen.At(ToScreen(p.x, p.y)), 0x40c0ff)) << p.x << "," << p.y;
    // The line reaches 0.15 units to each side, so 0.3 above its axis is clear of it. The same
    // 0.15 as a cap radius is why (-2.1, 2), just before the first point, is still covered above.
    EXPECT_TRUE(Near(screen.At(ToScreen(-1, 2.3f)), 0x000000));
    // Translucent white at half alpha over black: the joins are no brighter than the segments.
    for (Vec2 p : {Vec2{-1, -1}, Vec2{0, -1}, Vec2{0, 0}, Vec2{0, -0.5f}, Vec2{1, 0}, Vec2{-2, -1}})
        EXPECT_TRUE(Near(screen.At(ToScreen(p.x, p.y)), 0x808080, 2)) << p.x << "," << p.y;
}

// The bright pixels' bounding box.
struct Box {
    // Starts inside out, so the first bright pixel sets all four sides. If none is found, x1 stays
    // -1, which the caller's ASSERT_GT on x1 catches.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, white = 0;
};
// The search area excludes x1 and y1, whereas the returned box includes its last bright column and
// row.
Box BrightBox(const Screen& s, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Px p = s.At(x, y);
            // Red alone can stand for brightness because the labels are white on black. The
            // threshold drops the fainter half of the anti-aliased edges.
            if (p.r < 128) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
            if (p.r == 255 && p.g == 255 && p.b == 255) ++b.white;
        }
    return b;
}

platform::TextLabel* AddLabel(Scene& s, float y, const std::string& text, platform::TextAlign align) {
    GameObject* g = s.CreateObject("Label");
    auto* r = g->AddComponent<platform::UIRect>();
    r->anchor = r->pivot = {0, 0};
    // The rectangle spans x 60 to 660 and is 200 high. The alignment checks come from this: left
    // edge near 60, right edge near 660, middle at 360, and a vertical middle 100 below y.
    r->offset = {60, y};
    r->size = {600, 200};
    auto* t = g->AddComponent<platform::TextLabel>();
    t->text = text;
    t->fontSize = 48;
    t->color = Color::Rgb(0xffffff);
    t->align = align;
    return t;
}

TEST(Render, TextIsCrispAlignedCentredAndCached) {
    SdlHost host;
    ASSERT_TRUE(host.Ok());
    // Without fonts the measured boxes would be empty, so the test stops here with the real cause.
    ASSERT_TRUE(host.Platform().Drawer().HasFonts());
    ASSERT_TRUE(host.Show([](Scene& s) {
        AddCamera(s, 0x000000);
        // The labels start 300 px apart but are only 200 high, so each search area below holds a
        // single label.
        AddLabel(s, 0, "Level 12", platform::TextAlign::Center);
        AddLabel(s, 300, "Two<br>lines", platform::TextAlign::Left);
        AddLabel(s, 600, "<size=24>small</size>", platform::TextAlign::Right);
        AddLabel(s, 900, "a few words that are far too long for one line of the label", platform::TextAlign::Center);
    }));
    host.Platform().RunFrame();
    Screen screen(host.Platform());

    Box one = BrightBox(screen, 0, 0, 720, 300);
    ASSERT_GT(one.x1, 0);
    EXPECT_GT(one.white, 50);                       // glyph cores are the exact colour
    EXPECT_NEAR((one.x0 + one.x1) / 2.0, 360, 4);   // centred in the rectangle
    EXPECT_NEAR((one.y0 + one.y1) / 2.0, 100, 12);  // and vertically
    int lineH = one.y1 - one.y0;
    EXPECT_GT(lineH, 30);  // 48 reference px at UI scale 1
    EXPECT_LT(lineH, 60);

    Box two = BrightBox(screen, 0, 300, 720, 600);
    EXPECT_NEAR(two.x0, 60, 6);               // left aligned
    EXPECT_GT(two.y1 - two.y0, 1.6 * lineH);  // <br> made a second line

    Box small = BrightBox(screen, 0, 600, 720, 900);
    EXPECT_NEAR(small.x1, 660, 6);                 // right aligned
    // Half the font size should give about half the height; 0.75 leaves room for the different
    // letters in the two texts.
    EXPECT_LT(small.y1 - small.y0, lineH * 0.75);  // <size=24>

    Box wrapped = BrightBox(screen, 0, 900, 720, 1200);
    // The rectangle's sides at 60 and 660, with 5 px to spare for glyphs that overhang a little.
    EXPECT_GE(wrapped.x0, 55);  // wrapped inside the rectangle
    EXPECT_LE(wrapped.x1, 665);
    EXPECT_GT(wrapped.y1 - wrapped.y0, 1.6 * lineH);

    // A frame of the same labels makes no new textures.
    host.Platform().RunFrame();
    // The labels' texts and sizes haven't changed since the first frame, so everything drawn now
    // has to come from the cache.
    EXPECT_EQ(host.Platform().Drawer().GetStats().madeThisFrame, 0);
}

TEST(Render, SpritesAndRoundedImagesDrawTinted) {
    SdlHost host;
    ASSERT_TRUE(host.Ok());
    ASSERT_TRUE(host.Show([](Scene& s) {
        AddCamera(s, 0x000000);
        auto* bg = AddImage(s, 0, 0, 720, 400, 0xffffff, -1);
        bg->sprite = platform::sprites::kBg2;
        auto* icon = AddImage(s, 300, 600, 120, 120, 0xff8000, 0);
        icon->sprite = platform::sprites::kIconPlay;
        auto* panel = AddImage(s, 100, 900, 200, 100, 0x3080ff, 0);
        // At (101, 901) the corner's arc is centred on (130, 930), about 40 px away from the
        // pixel's middle. That is more than the radius of 30, so the pixel lies outside the panel.
        panel->cornerRadius = 30;
    }));
    host.Platform().RunFrame();
    Screen screen(host.Platform());
    Px bg = screen.At(360, 200);
    EXPECT_GT(bg.r + bg.g + bg.b, 60);                    // a picture, not the black clear
    EXPECT_TRUE(Near(screen.At(360, 660), 0xff8000, 2));  // the triangle's middle, tinted
    EXPECT_TRUE(Near(screen.At(302, 602), 0x000000, 2));  // its transparent corner
    EXPECT_TRUE(Near(screen.At(200, 950), 0x3080ff));
    EXPECT_TRUE(Near(screen.At(101, 901), 0x000000, 40));  // the rounded corner is cut off
}

TEST(Render, ScreenshotWritesTheLastFrameAsOpaquePng) {
    auto path = std::filesystem::temp_directory_path() / ("dotpath-shot-" + std::to_string(::getpid()) + ".png");
    {
        platform::Options o;
        o.screenshot = path.string();
        SdlHost host(o);
        ASSERT_TRUE(host.Ok());
        ASSERT_TRUE(host.Show([](Scene& s) {
            AddCamera(s);
            AddPicture(s, {0, 0, 0}, platform::Shape::Circle, {1, 1}, kDot);
            AddImage(s, 0, 0, 100, 100, 0xffffff, 0)->color = Color::Rgb(0xffffff, 0.5f);
        }));
        host.Platform().RunFrame();
    }  // the host shuts down: the screenshot is written
    int w = 0, h = 0, n = 0;
    // The last argument makes stb_image return four channels whatever the file holds, so the steps
    // of 4 below are right; n gets the file's own count. The buffer is the caller's to free.
    unsigned char* img = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    auto at = [&](int x, int y) {
        return Px{img[(y * w + x) * 4], img[(y * w + x) * 4 + 1], img[(y * w + x) * 4 + 2]};
    };
    EXPECT_TRUE(Near(at(360, 640), kDot));
    EXPECT_TRUE(Near(at(360, 300), kBg));
    // The average of white and 0x203040 per channel: (255 + 32) / 2 = 143.5, or 0x8f; likewise
    // 0x97 and 0x9f.
    EXPECT_TRUE(Near(at(50, 50), 0x8f979f, 2));  // half white over the background
    bool opaque = true;
    // The half transparent image must change the colours only; alpha left over from blending would
    // make the saved picture see-through there.
    for (int i = 0; i < w * h; ++i) opaque = opaque && img[i * 4 + 3] == 255;
    EXPECT_TRUE(opaque);
    stbi_image_free(img);
    std::filesystem::remove(path);
}

}  // namespace
