/*
 * Builds the tutorial screen: the shared board with a text card on its canvas, whose
 * TutorialManager is given the label and eight text keys; on a landscape screen the card moves to
 * the left edge.
 */
#include "app/world_selection.h"
#include "scenes/board_scene.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

void BuildTutorial(platform::Scene& scene) {
    BoardScene board = BuildBoardScene(scene, true);
    // The text of the tutorial level on show, above the board.
    platform::UIImage* card = ui::MakePanel(scene, board.canvas, "TutorialCard",
                                            {.anchor = {0.5f, 0},
                                             .size = {660, kTutorialTextHeight - 70},
                                             .offset = {0, 40},
                                             .pivot = {0.5f, 0},
                                             .layer = 5},
                                            ui::colors::kBar, 32, false);
    platform::TextLabel* text =
        ui::MakeLabel(scene, card->gameObject(), "TutorialText", "", {.size = {-48, -32}}, ui::kBodyFont);
    // In landscape the card takes the place below as it stands, while the label inside it is
    // multiplied by 1.4: its font of 40 becomes 56.
    ui::OnLandscape(
        card->gameObject(),
        ui::Place{.anchor = {0, 0.5f}, .size = {kTutorialLandscapeWidth, 560}, .offset = {40, 0}, .pivot = {0, 0.5f}},
        1.4f);
    text->fallbackText = "Draw one line through every dot.";
    text->text = text->fallbackText;
    auto* manager = card->gameObject()->AddComponent<app::TutorialManager>();
    manager->text = text;
    // The keys count from 1: tutorial.level1 up to tutorial.level8.
    for (int i = 1; i <= 8; ++i) manager->keys.push_back("tutorial.level" + std::to_string(i));
}

}  // namespace scenes
