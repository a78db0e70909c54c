#include "platform/graphics.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"
#include "tools/board_dot.h"
#include "tools/level_builder.h"

namespace scenes {

// The level curation tool: the board of the level on show in the middle, its position above and
// its turns below. The inspector panel is drawn by the window (tools/level_builder_panel.h).
void BuildLevelBuilder(platform::Scene& scene) {
    platform::Camera* camera = ui::MakeCamera(scene, ui::colors::kBackground, 5);

    platform::GameObject* background = scene.CreateTemplate("Background");
    auto* picture = background->AddComponent<platform::Picture>();
    picture->shape = platform::Shape::RoundedRect;
    picture->color = ui::colors::kPanel;
    picture->layer = 0;

    platform::GameObject* canvas = ui::MakeCanvasRoot(scene);
    auto* levelText = ui::MakeLabel(scene, canvas, "LevelText", "", {.anchor = {0.5f, 0.1f}, .size = {600, 220}},
                                    ui::kHeadingFont);
    auto* curveText =
        ui::MakeLabel(scene, canvas, "CurveText", "", {.anchor = {0.5f, 0.93f}, .size = {600, 100}}, ui::kBodyFont);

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
    builder->camera = camera;
    builder->minCurvesCount = 4;
    builder->maxSolutionCount = 10;
}

}  // namespace scenes
