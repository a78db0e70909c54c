#include "tools/level_builder.h"
#include "platform/graphics.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"
#include "tools/board_framing.h"
#include "tools/dot_template.h"
#include "tools/level_builder_panel.h"

namespace scenes {

// The level curation tool: the board of the level on show in the middle, its position above and
// its turns below, over the thumbnail strip. The inspector panel and the strip are drawn by the
// window (tools/level_builder_panel.h).
void BuildLevelBuilder(platform::Scene& scene) {
    platform::Camera* camera = ui::MakeCamera(scene, ui::colors::kBackground, 5);
    auto* framing = camera->gameObject()->AddComponent<tools::BoardFraming>();
    framing->leftFraction = tools::kPanelFraction;
    framing->topPx = 260;
    // The turns' label and, under it, the thumbnail strip.
    framing->bottomPx = tools::kStripHeight + 110;
    // The labels sit over the middle of the part of the window the inspector leaves free.
    const float middle = tools::kPanelFraction + (1 - tools::kPanelFraction) / 2;

    platform::GameObject* background = scene.CreateTemplate("Background");
    auto* picture = background->AddComponent<platform::Picture>();
    picture->shape = platform::Shape::RoundedRect;
    picture->color = ui::colors::kPanel;
    picture->layer = 0;

    platform::GameObject* canvas = ui::MakeCanvasRoot(scene);
    auto* levelText =
        ui::MakeLabel(scene, canvas, "LevelText", "", {.anchor = {middle, 0.1f}, .size = {600, 220}}, ui::kHeadingFont);
    auto* curveText = ui::MakeLabel(
        scene, canvas, "CurveText", "",
        {.anchor = {middle, 1}, .size = {600, 100}, .offset = {0, -tools::kStripHeight - 5}, .pivot = {0.5f, 1}},
        ui::kBodyFont);

    platform::GameObject* builderObject = scene.CreateObject("LevelBuilder");
    platform::GameObject* lineObject = scene.CreateObject("SolutionLine");
    auto* line = lineObject->AddComponent<platform::Polyline>();
    line->space = builderObject;
    line->width = 0.14f;
    line->color = ui::colors::kSolution;
    line->layer = 1;

    auto* builder = builderObject->AddComponent<tools::LevelBuilder>();
    builder->fileName = "5x5.json";
    builder->index = 0;
    builder->dotTemplate = tools::MakeDotTemplate(scene);
    builder->backgroundTemplate = background;
    builder->levelText = levelText;
    builder->curveText = curveText;
    builder->line = line;
    builder->framing = framing;
    builder->minCurvesCount = 4;
    builder->maxSolutionCount = 10;
}

}  // namespace scenes
