// The generated pictures: every declared name draws, icons tint, backgrounds stay dark.
#include <gtest/gtest.h>

#include "platform/draw/sprite_art.h"
#include "platform/sprites.h"

namespace {

using draw::Image;

// Draws each named picture into a memory image and judges it by its pixels. Icons must be white
// with varying alpha, so that a tint can colour them, and must keep to the centred square of a
// wider canvas. Backgrounds, dark and light, must be opaque and stay within brightness limits that
// leave the dots readable. The last test covers requests that must be refused.
TEST(Sprites, IconsAreWhiteShapesOnTransparentInTheirCentredSquare) {
    for (const char* name : platform::sprites::kIcons) {
        Image img;
        ASSERT_TRUE(draw::DrawSprite(name, 96, 64, img)) << name;
        ASSERT_EQ(img.width, 96);
        ASSERT_EQ(img.height, 64);
        int opaque = 0, clear = 0, outside = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.At(x, y);
                if (p[3] > 0) {
                    EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << name << " tints";
                }
                opaque += p[3] > 100;
                clear += p[3] == 0;
                // The 64 pixel square is centred in 96 columns, so (96 - 64) / 2 = 16 are left on
                // each side and columns 16 to 79 belong to the icon.
                if ((x < 16 || x >= 80) && p[3] > 0) ++outside;
            }
        // At least 205 of the 4096 pixels in the square must be well covered, which catches an
        // icon that draws next to nothing.
        EXPECT_GT(opaque, 64 * 64 / 20) << name;
        EXPECT_GT(clear, 64 * 64 / 5) << name;
        EXPECT_EQ(outside, 0) << name << " stays in the 64 x 64 square";
    }
}

TEST(Sprites, BackgroundsAreOpaqueCalmAndDarkEnoughForLightDots) {
    for (const char* name : platform::sprites::kBackgrounds) {
        Image img;
        ASSERT_TRUE(draw::DrawSprite(name, 90, 160, img)) << name;
        double sum = 0, lo = 1, hi = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.At(x, y);
                ASSERT_EQ(p[3], 255) << name;
                // The weights add up to 1, so white gives 1 and black 0.
                double l = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255;
                sum += l;
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        EXPECT_LT(sum / (img.width * img.height), 0.35) << name;
        EXPECT_LT(hi, 0.5) << name;       // white dots and text keep their contrast everywhere
        EXPECT_LT(hi - lo, 0.3) << name;  // soft, no busy pattern
    }
}

TEST(Sprites, LightBackgroundsAreOpaqueCalmAndLightEnoughForDarkDots) {
    for (const char* name : platform::sprites::kLightBackgrounds) {
        Image img;
        ASSERT_TRUE(draw::DrawSprite(name, 90, 160, img)) << name;
        double lo = 1, hi = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.At(x, y);
                ASSERT_EQ(p[3], 255) << name;
                double l = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255;
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        EXPECT_GT(lo, 0.75) << name;  // dark dots, walls and text keep their contrast
        EXPECT_LT(hi - lo, 0.15) << name;
    }
}

TEST(Sprites, UnknownNamesAndEmptySizesDrawNothing) {
    Image img;
    EXPECT_FALSE(draw::DrawSprite("bg6", 10, 10, img));
    EXPECT_FALSE(draw::DrawSprite(platform::sprites::kIconPlay, 0, 10, img));
    // Both refused calls share this image, so it shows that neither left pixels behind.
    EXPECT_TRUE(img.rgba.empty());
    EXPECT_EQ(platform::sprites::BackgroundFor(7), "bg1");
    // Both results fit an index that wraps by six: 7 - 6 = 1 and -1 + 6 = 5.
    EXPECT_EQ(platform::sprites::BackgroundFor(-1), "bg5");
}

}  // namespace
