#include "platform/graphics.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"
#include "tools/board_framing.h"
#include "tools/dot_template.h"
#include "tools/generator_view.h"
#include "tools/maze_generator.h"

namespace scenes {

// The level generator: the MazeGenerator with its settings, and a view of the board being solved
// with its best path. The inspector panel is drawn by the window (tools/generator_panel.h).
void BuildGenerator(platform::Scene& scene) {
    platform::Camera* camera = ui::MakeCamera(scene, ui::colors::kBackground, 4);
    auto* framing = camera->gameObject()->AddComponent<tools::BoardFraming>();
    framing->leftFraction = tools::kPanelFraction;

    platform::GameObject* generatorObject = scene.CreateObject("MazeGenerator");
    auto* generator = generatorObject->AddComponent<tools::MazeGenerator>();
    generator->SetSettings(tools::DesignerSettings());
    // A designer's earlier batch is never replaced without being asked.
    generator->confirmOverwrite = true;

    platform::GameObject* dot = tools::MakeDotTemplate(scene);
    platform::GameObject* board = scene.CreateObject("Board");
    platform::GameObject* pathObject = scene.CreateObject("BestPath");
    auto* path = pathObject->AddComponent<platform::Polyline>();
    path->space = board;
    path->width = 0.14f;
    path->color = ui::colors::kSolution;
    path->layer = 1;

    auto* view = board->AddComponent<tools::GeneratorView>();
    view->generator = generator;
    view->dotTemplate = dot;
    view->line = path;
    view->framing = framing;
}

}  // namespace scenes
