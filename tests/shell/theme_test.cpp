// Every theme reaches every screen: each text and icon stands out from what it is drawn on.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game_settings.h"
#include "flow_fixture.h"
#include "scenes/ui_kit.h"

using namespace shell_test;
using app::Costanti;
namespace ui = scenes::ui;

namespace {

double Luminance(platform::Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(platform::Color a, platform::Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a UI element is drawn on: the nearest panel behind it, or the screen's backdrop (a picture
// in the theme's own tones, taken as the theme's background colour).
platform::Color Behind(const platform::GameObject* g) {
    for (const platform::GameObject* p = g->Parent(); p; p = p->Parent()) {
        // A card is a rim with its face laid over it.
        for (int i = 0; i < p->ChildCount(); ++i)
            if (p->Child(i)->Name() == "Face")
                if (const auto* face = p->Child(i)->GetComponent<platform::UIImage>()) return face->color;
        if (const auto* image = p->GetComponent<platform::UIImage>())
            if (image->color.a >= 0.5f && image->sprite.empty()) return image->color;
    }
    return ui::colors::kBackground;
}

class ThemedScreens : public Flow {
protected:
    void TearDown() override {
        ui::ApplyTheme(0);
        Flow::TearDown();
    }
    // Every shown text at least 4.5 : 1 against what is behind it, every icon 3 : 1.
    void CheckScreen(const std::string& name) {
        SCOPED_TRACE(name);
        for (auto* label : host->Engine().FindObjectsOfType<platform::TextLabel>()) {
            const platform::GameObject* g = label->gameObject();
            if (!g->ActiveInHierarchy() || label->text.empty() || label->color.a < 0.5f) continue;
            EXPECT_GE(Contrast(label->color, Behind(g)), 4.5) << g->Name() << " \"" << label->text << "\"";
        }
        for (auto* image : host->Engine().FindObjectsOfType<platform::UIImage>()) {
            const platform::GameObject* g = image->gameObject();
            if (!g->ActiveInHierarchy() || g->Name() != "Icon" || image->color.a < 0.5f) continue;
            EXPECT_GE(Contrast(image->color, Behind(g)), 3.0) << g->Parent()->Name() << "'s icon";
        }
    }
};

TEST_F(ThemedScreens, EveryScreenWearsTheThemeWithReadableTextsAndIcons) {
    Start();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    for (int theme = 0; theme < ui::kThemeCount; ++theme) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        app::GameSettings::SetTheme(theme);
        for (const char* scene : {Costanti::MAIN_MENU_SCENE, Costanti::SETTINGS_SCENE, Costanti::LEVEL_SELECT_SCENE,
                                  Costanti::GAME_SCENE, Costanti::ENDLESS_MENU_SCENE}) {
            host->Engine().LoadScene(scene);
            host->Step(40);
            // The screen's bars and panels come from the theme in use.
            EXPECT_EQ(ui::CurrentTheme(), ui::Theme(theme));
            CheckScreen(scene);
        }
    }
}

}  // namespace

namespace {

// Every shown label and button of the menu screens keeps clear of the screen's edges, in both
// orientations, at each test size.
TEST_F(ThemedScreens, MenuScreensKeepLabelsAndButtonsClearOfTheEdges) {
    constexpr float kMargin = 8;  // pixels
    Start();
    host->Platform().TapKey(platform::Key::Back);
    ASSERT_TRUE(WaitForScene(Costanti::MAIN_MENU_SCENE));
    Tap("World_5x5");
    ASSERT_TRUE(WaitForScene(Costanti::GAME_SCENE));
    for (auto [w, h] : std::vector<std::pair<int, int>>{{720, 1280}, {1280, 720}, {480, 800}, {800, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        host->Services().screen.SetSize(w, h);
        for (const char* scene : {Costanti::MAIN_MENU_SCENE, Costanti::SETTINGS_SCENE, Costanti::LEVEL_SELECT_SCENE,
                                  Costanti::ENDLESS_MENU_SCENE}) {
            SCOPED_TRACE(scene);
            host->Engine().LoadScene(scene);
            host->Step(40);
            auto clear = [&](const platform::GameObject* g) {
                const auto r = g->GetComponent<platform::UIRect>()->ScreenRect();
                return r.x >= kMargin && r.y >= kMargin && r.x + r.w <= w - kMargin && r.y + r.h <= h - kMargin;
            };
            for (auto* label : host->Engine().FindObjectsOfType<platform::TextLabel>()) {
                if (!label->gameObject()->ActiveInHierarchy() || label->text.empty()) continue;
                EXPECT_TRUE(clear(label->gameObject())) << label->gameObject()->Name() << " \"" << label->text << "\"";
            }
            for (auto* button : host->Engine().FindObjectsOfType<platform::Button>()) {
                if (!button->gameObject()->ActiveInHierarchy()) continue;
                EXPECT_TRUE(clear(button->gameObject())) << button->gameObject()->Name();
            }
        }
    }
}

}  // namespace
