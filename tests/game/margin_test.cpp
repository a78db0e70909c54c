// Every label and button of the board screen keeps clear of the screen's edges, in both
// orientations, at each test size.
#include "game_fixture.h"

namespace gametest {
namespace {

// Lays out a large board at four screen sizes and measures the rectangles of its visible labels
// and buttons against a margin of 8 pixels. The same check runs twice per size, because the level
// number and the caption are shown at different times.
TEST_F(GameTest, LabelsAndButtonsKeepClearOfTheScreensEdges) {
    constexpr float kMargin = 8;  // pixels
    for (auto [w, h] : std::vector<std::pair<int, int>>{{720, 1280}, {1280, 720}, {480, 800}, {800, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The size is set before the board is loaded, so the layout starts from it.
        Platform().Services().screen.SetSize(w, h);
        Play(WorldOf({OpenLevel(8, 8), OpenLevel(8, 8)}));
        auto check = [&](const char* when) {
            for (auto* label : Engine().FindObjectsOfType<platform::TextLabel>()) {
                const platform::GameObject* g = label->gameObject();
                if (!g->ActiveInHierarchy() || label->text.empty()) continue;
                const auto r = g->GetComponent<platform::UIRect>()->ScreenRect();
                // A rectangle exactly on the margin passes: on a screen 720 wide the right edge
                // may reach 712.
                EXPECT_TRUE(r.x >= kMargin && r.y >= kMargin && r.x + r.w <= w - kMargin && r.y + r.h <= h - kMargin)
                    << when << ": " << g->Name() << " \"" << label->text << "\" at " << r.x << "," << r.y << " " << r.w
                    << "x" << r.h;
            }
            for (auto* button : Engine().FindObjectsOfType<platform::Button>()) {
                const platform::GameObject* g = button->gameObject();
                if (!g->ActiveInHierarchy()) continue;
                const auto r = g->GetComponent<platform::UIRect>()->ScreenRect();
                EXPECT_TRUE(r.x >= kMargin && r.y >= kMargin && r.x + r.w <= w - kMargin && r.y + r.h <= h - kMargin)
                    << when << ": " << g->Name();
            }
        };
        host.StepSeconds(0.5);
        check("the level number");
        // Now 2.5 seconds in, when the level number has made way.
        host.StepSeconds(2.0);
        check("the caption");
    }
}

}  // namespace
}  // namespace gametest
