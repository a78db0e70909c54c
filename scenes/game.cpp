#include <memory>

#include "app/audio.h"
#include "app/back_key_controller.h"
#include "app/costanti.h"
#include "app/game_shell.h"
#include "app/menu_action_button.h"
#include "app/popup_panel.h"
#include "app/scene_loader.h"
#include "platform/audio.h"
#include "platform/localisation.h"
#include "platform/physics.h"
#include "platform/sprites.h"
#include "platform/synth.h"
#include "play/board_camera.h"
#include "play/dot_template.h"
#include "play/maze_manager.h"
#include "play/player_input_manager.h"
#include "scenes/board_scene.h"
#include "scenes/menu_screen.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::Vec2;
namespace colors = ui::colors;

namespace {

// Board look, in board units (one cell is one unit).
constexpr float kDotRadius = 0.19f;
constexpr float kSelectedRadius = 0.25f;
constexpr float kTouchRadius = 0.45f;
constexpr float kWallThickness = 0.11f;
constexpr float kWallLength = 1.11f;
constexpr float kTileSize = 0.9f;
constexpr float kPathWidth = 0.24f;
constexpr float kSolutionWidth = 0.12f;
// The board's frame reaches this far past the outer cells' edges, with corners of this radius:
// small enough that the corner tile's rounded corner stays inside it.
constexpr float kBackdropMargin = 0.15f;
constexpr float kBackdropCorner = 0.4f;
// World draw layers.
enum : int { kBackdropLayer = -1, kTileLayer = 0, kPathLayer = 1, kDotLayer = 2, kWallLayer = 3, kSolutionLayer = 4 };

// Landscape screens: the bars stand beside the board, each this many reference pixels wide, and
// what a finger hits grows, since reference pixels are smaller there (the portrait reference
// screen fits the screen's height). Buttons are at least 112 reference pixels in portrait and 180
// in landscape: 70 and 67 pixels on the smallest screen, 480 x 800 (and 800 x 480).
constexpr float kSide = 420;
constexpr float kLandscapeButton = 180;
constexpr float kLandscapeScale = 1.65f;  // the exit panel

const Color kRefusal = Color::Rgb(0xff8a80, 0.9f);
// The line from the last dot to the finger: the path's colour, dimmed towards the board (read
// when the scene is built: the theme sets both).
Color LeadColor() {
    if (ui::CurrentTheme() == ui::Theme::Dark) return Color::Rgb(0x2f7f93);
    const Color p = colors::kPath, t = colors::kTile;
    return {p.r * 0.55f + t.r * 0.45f, p.g * 0.55f + t.g * 0.45f, p.b * 0.55f + t.b * 0.45f, 1};
}
constexpr float kLeadWidth = 0.1f;

std::shared_ptr<const std::vector<platform::ClipPtr>> DotTones() {
    static const auto tones = [] {
        auto v = std::make_shared<std::vector<platform::ClipPtr>>();
        for (int step = 0; step < 12; ++step) v->push_back(platform::MakeDotTone(step));
        return std::shared_ptr<const std::vector<platform::ClipPtr>>(v);
    }();
    return tones;
}

// An audio player with its volume controller beside it.
platform::AudioSource* AddSound(GameObject* g, platform::ClipPtr clip, float volume, app::AudioController::TYPE type) {
    auto* source = g->AddComponent<platform::AudioSource>();
    source->clip = std::move(clip);
    source->volume = volume;
    g->AddComponent<app::AudioController>()->SetType(type);
    return source;
}

platform::Picture* AddPicture(GameObject* g, platform::Shape shape, Vec2 size, Color color, int layer,
                              const std::string& sprite = "") {
    auto* p = g->AddComponent<platform::Picture>();
    p->shape = shape;
    p->size = size;
    p->color = color;
    p->layer = layer;
    p->sprite = sprite;
    return p;
}

GameObject* MakeDotTemplate(Scene& scene) {
    play::DotStyle style;
    const ui::BoardShapes& look = ui::BoardLook();
    const float dot = 2 * kDotRadius * look.dotScale;
    style.unselected = {look.dot, "", {dot, dot}, colors::kDot};
    style.selected = {look.selected, "", {2 * kSelectedRadius, 2 * kSelectedRadius}, colors::kDotSelected};
    style.dotLayer = kDotLayer;
    style.wall = {platform::Shape::Rect, "", {kWallLength, kWallThickness * look.wallScale}, colors::kWall, kWallLayer};
    style.tile = play::DotPiece{platform::Shape::RoundedRect, "", {kTileSize, kTileSize}, colors::kTile, kTileLayer};
    style.glow = play::DotPiece{platform::Shape::Sprite,
                                platform::sprites::kDotGlow,
                                {0.95f, 0.95f},
                                colors::kDotSelected.WithAlpha(0.55f),
                                kPathLayer};
    style.tones = DotTones();
    style.volume = 0.7f;
    style.touchRadius = kTouchRadius;
    GameObject* t = play::MakeDotTemplate(scene, style);
    t->AddComponent<app::AudioController>()->SetType(app::AudioController::TYPE::SOUNDS);
    return t;
}

// "LEVEL 3 / 30" in the middle of the top bar, for the first seconds of a level.
void MakeLevelLabels(Scene& scene, GameObject* topBar, play::MazeManager* maze) {
    // Sizes that keep clear of the screen's edges, also in the landscape side column.
    auto* number = ui::MakeLabel(scene, topBar, "LevelText", "1",
                                 {.anchor = {0.5f, 0.5f}, .size = {104, 80}, .offset = {-16, 20}, .pivot = {1, 0.5f}},
                                 64, colors::kText, platform::TextAlign::Right, true);
    auto* word = ui::MakeLabel(scene, number->gameObject(), "Caption", "",
                               {.anchor = {1, 0}, .size = {240, 30}, .offset = {16, -2}, .pivot = {0.5f, 1}},
                               ui::kSmallFont * 0.8f, colors::kTextDim, platform::TextAlign::Center, true);
    Localise(word, "game.level", "LEVEL");
    auto* total = ui::MakeLabel(scene, topBar, "TotalLevelText", "1",
                                {.anchor = {0.5f, 0.5f}, .size = {160, 80}, .offset = {40, 28}, .pivot = {0, 0.5f}},
                                ui::kBodyFont, colors::kTextDim, platform::TextAlign::Left, true);
    auto* slash = ui::MakeLabel(scene, total->gameObject(), "Slash", "/",
                                {.anchor = {0, 0.5f}, .size = {40, 60}, .offset = {-4, 0}, .pivot = {1, 0.5f}},
                                ui::kBodyFont, colors::kTextDim, platform::TextAlign::Center, true);
    for (platform::TextLabel* label : {number, total}) {
        ui::AddShowHide(label->gameObject(), {0, 18}, true, 0.3f);
        label->gameObject()->SetActive(false);
    }
    maze->levelText = number;
    maze->totalLevelText = total;
    maze->levelWord = word;
    maze->levelSlash = slash->gameObject();
}

// "5 × 5 · LEVEL 3 / 30" at the top of the screen, above the board and over the top bar, once
// the level number has gone: the player always sees where they are.
void MakeCaption(Scene& scene, GameObject* canvas, play::MazeManager* maze) {
    auto* caption =
        ui::MakeLabel(scene, canvas, "LevelCaption", "",
                      {.anchor = {0.5f, 0}, .size = {420, 56}, .offset = {0, ui::kTopBarHeight * 0.5f}, .layer = 12},
                      ui::kSmallFont, colors::kTextDim, platform::TextAlign::Center, true);
    ui::AddShowHide(caption->gameObject(), {0, 0}, true, 0.3f);
    // In the middle of the left-hand bar's place.
    ui::OnLandscape(caption->gameObject(),
                    ui::Place{.anchor = {0, 0.5f}, .size = {kSide - 90, 120}, .offset = {kSide / 2, 0}}, 1.1f);
    caption->gameObject()->SetActive(false);
    maze->caption = caption;
}

// "Solved!" at the foot of the screen during the pause after a win (the bottom bar is hidden
// while drawing, and the tutorial's text stays readable at the top).
void MakeWinBanner(Scene& scene, GameObject* canvas, play::MazeManager* maze) {
    platform::UIImage* pill =
        ui::MakePanel(scene, canvas, "WinBanner",
                      {.anchor = {0.5f, 1}, .size = {380, 112}, .offset = {0, -36}, .pivot = {0.5f, 1}, .layer = 20},
                      colors::kAccent, 56, false);
    GameObject* g = pill->gameObject();
    ui::MakePanel(scene, g, "Star", {.anchor = {0, 0.5f}, .size = {64, 64}, .offset = {36, 0}, .pivot = {0, 0.5f}},
                  colors::kAccentText, 0, false)
        ->sprite = platform::sprites::kIconStar;
    Localise(ui::MakeLabel(scene, g, "Text", "",
                           {.anchor = {0, 0.5f}, .size = {250, 100}, .offset = {112, 0}, .pivot = {0, 0.5f}},
                           ui::kHeadingFont, colors::kAccentText, platform::TextAlign::Left, true),
             "game.solved", "Solved!");
    ui::AddShowHide(g, {0, 40}, true, 0.3f);
    // Beside the board, where the right-hand bar was.
    ui::OnLandscape(g, ui::Place{.anchor = {1, 0.5f}, .size = {380, 112}, .offset = {-kSide / 2, 0}}, 1, {0, 40});
    g->SetActive(false);
    maze->winBanner = g;
}

void MakeBars(Scene& scene, GameObject* canvas, app::SceneLoader* loader, play::MazeManager* maze) {
    GameObject* top = ui::MakeBar(scene, canvas, "TopBar", ui::Edge::Top, ui::kTopBarHeight);
    GameObject* bottom = ui::MakeBar(scene, canvas, "BottomBar", ui::Edge::Bottom, ui::kBottomBarHeight);
    constexpr float kButton = 112;
    constexpr Vec2 kBig{kLandscapeButton, kLandscapeButton};
    GameObject* back =
        ui::MakeIconButton(scene, top, "BackButton", platform::sprites::kIconBack,
                           {.anchor = {0, 0.5f}, .size = {kButton, kButton}, .offset = {24, 0}, .pivot = {0, 0.5f}},
                           [loader] { loader->LoadPreviousScene(); })
            ->gameObject();
    ui::OnLandscape(back, ui::Place{.anchor = {0.5f, 0}, .size = kBig, .offset = {0, 36}, .pivot = {0.5f, 0}},
                    kLandscapeButton / kButton);
    GameObject* sound =
        ui::MakeIconButton(scene, top, "SoundButton", platform::sprites::kIconSoundOn,
                           {.anchor = {1, 0.5f}, .size = {kButton, kButton}, .offset = {-24, 0}, .pivot = {1, 0.5f}},
                           nullptr)
            ->gameObject();
    ui::OnLandscape(sound, ui::Place{.anchor = {0.5f, 1}, .size = kBig, .offset = {0, -36}, .pivot = {0.5f, 1}},
                    kLandscapeButton / kButton);
    auto* toggle = sound->AddComponent<app::AudioManager>();
    toggle->image = ui::ButtonIcon(sound->GetComponent<platform::Button>());
    toggle->icons = {platform::sprites::kIconSoundOff, platform::sprites::kIconSoundOn};
    sound->GetComponent<platform::Button>()->onClick = [toggle] { toggle->OnClick(); };

    // Two kinds of help: the next few dots first, the whole solution beside it, less loud.
    auto* step = ui::MakeTextButton(
        scene, bottom, "NextStepButton", "", {.anchor = {0.5f, 0.5f}, .size = {340, 112}, .offset = {-158, 0}},
        [maze] { maze->ShowNextStep(); }, colors::kAccent, colors::kAccentText, ui::kBodyFont * 0.85f);
    Localise(ui::ButtonLabel(step), "game.next_step", "Show the next step");
    ui::OnLandscape(step->gameObject(), ui::Place{.size = {kSide - 96, 180}, .offset = {0, -104}}, 1);
    auto* help = ui::MakeTextButton(
        scene, bottom, "HelpButton", "", {.anchor = {0.5f, 0.5f}, .size = {300, 112}, .offset = {178, 0}},
        [maze] { maze->ShowHelp(); }, colors::kSecondary, colors::kText, ui::kBodyFont * 0.85f);
    Localise(ui::ButtonLabel(help), "game.help", "Show solution");
    ui::OnLandscape(help->gameObject(), ui::Place{.size = {kSide - 96, 180}, .offset = {0, 104}}, 1);
    MakeLevelLabels(scene, top, maze);
    MakeCaption(scene, canvas, maze);

    GameObject* bars = scene.CreateObject("Bars", canvas);
    auto* menu = bars->AddComponent<app::MenuActionButton>();
    menu->topBar = ui::AddShowHide(top, {0, -ui::kTopBarHeight}, true);
    menu->bottomBar = ui::AddShowHide(bottom, {0, ui::kBottomBarHeight}, true);
    // On a landscape screen the bars stand on either side of the board, and slide out sideways.
    ui::OnLandscape(top, ui::Place{.anchor = {0, 0.5f}, .size = {kSide, ui::kFill}, .pivot = {0, 0.5f}}, 1.5f,
                    {-kSide, 0});
    ui::OnLandscape(bottom, ui::Place{.anchor = {1, 0.5f}, .size = {kSide, ui::kFill}, .pivot = {1, 0.5f}}, 1,
                    {kSide, 0});
    // The bars hide as soon as drawing starts; a player who has not found the swipe gets them
    // back here. It is there only while they are hidden.
    GameObject* handle =
        ui::MakeIconButton(
            scene, canvas, "MenuHandle", platform::sprites::kIconShowControls,
            {.anchor = {1, 1}, .size = {kButton, kButton}, .offset = {-24, -28}, .pivot = {1, 1}, .layer = 5},
            [menu] { menu->OnClick(); })
            ->gameObject();
    ui::OnLandscape(handle, ui::Place{.anchor = {1, 1}, .size = kBig, .offset = {-36, -36}, .pivot = {1, 1}},
                    kLandscapeButton / kButton);
    menu->handle = handle;
}

}  // namespace

BoardScene BuildBoardScene(Scene& scene, bool tutorial, play::BoardShell* shell) {
    BoardScene out;
    // Camera, framed to leave the bars (or the tutorial's text) free.
    platform::Camera* camera = ui::MakeCamera(scene);
    // The board's way to the application; the scene's parts that follow the board find it here.
    if (!shell) shell = scene.CreateObject("Shell")->AddComponent<app::GameShell>();
    auto* framing = camera->gameObject()->AddComponent<play::BoardCamera>();
    framing->shell = shell;
    framing->topPx = tutorial ? kTutorialTextHeight : ui::kTopBarHeight + 10;
    framing->bottomPx = tutorial ? 80 : ui::kBottomBarHeight + 10;
    framing->landscape =
        tutorial ? play::BoardCamera::Insets{.top = 40, .bottom = 40, .left = kTutorialLandscapeWidth + 60, .right = 20}
                 : play::BoardCamera::Insets{.top = 20, .bottom = 20, .left = kSide + 10, .right = kSide + 10};
    out.framing = framing;

    // Backdrop, behind the board.
    GameObject* back = ui::MakeCanvasRoot(scene, "BackgroundCanvas", -10);
    platform::UIImage* bgImage = ui::MakeFullScreenImage(scene, back, "Background", colors::kWhite, -10, false,
                                                         ui::BackgroundPictures().front());
    auto* background = bgImage->gameObject()->AddComponent<app::BackgroundImage>();
    background->image = bgImage;
    background->pictures = ui::BackgroundPictures();

    GameObject* music = scene.CreateObject("Music");
    auto* playlist = music->AddComponent<app::BackgroundMusic>();
    playlist->source = AddSound(music, nullptr, 0.6f, app::AudioController::TYPE::MUSIC);
    playlist->clips = MusicLoops();

    // The user interface.
    out.canvas = ui::MakeCanvasRoot(scene, "Canvas", 0);
    GameObject* control = scene.CreateObject("SceneControl", out.canvas);
    auto* loader = control->AddComponent<app::SceneLoader>();
    loader->previousScene = app::Costanti::MAIN_MENU_SCENE;
    control->AddComponent<app::BackKeyController>()->sceneLoader = loader;

    // The board comes after the UI: its layout asks the bars and the background, which must
    // have registered by then.
    out.board = scene.CreateObject("Board");
    GameObject* container = scene.CreateObject("Container", out.board);
    auto* maze = container->AddComponent<play::MazeManager>();
    maze->shell = shell;
    out.maze = maze;
    out.loader = loader;

    if (!tutorial) MakeBars(scene, out.canvas, loader, maze);
    MakeExitPanel(scene, out.canvas, loader, kLandscapeScale, "CancelButton");
    MakeWinBanner(scene, out.canvas, maze);
    // The white fade, over everything.
    loader->lightImage = ui::MakeFullScreenImage(scene, out.canvas, "Light", colors::kWhite.WithAlpha(0), 100, false);

    // Board parts: the backdrop before the container so it draws under the tiles of its layer.
    GameObject* backdrop = scene.CreateObject("Backdrop", out.board);
    maze->backdrop = AddPicture(backdrop, platform::Shape::RoundedRect, {1, 1}, colors::kBoardBackdrop, kBackdropLayer);
    // A fixed corner, whatever the board's size: a radius that grew with the board would cut off
    // the corner tiles and the walls near them.
    maze->backdrop->cornerRadius = kBackdropCorner;
    maze->backdropMargin = kBackdropMargin;
    maze->dotTemplate = MakeDotTemplate(scene);

    GameObject* lineObject = scene.CreateObject("PlayerLine", out.board);
    maze->line = lineObject->AddComponent<platform::Polyline>();
    maze->line->space = container;
    maze->line->width = kPathWidth;
    maze->line->color = colors::kPath;
    maze->line->layer = kPathLayer;

    // A refused step: a soft coral ring around the dot, over the dots and under the walls.
    GameObject* cue = scene.CreateObject("RefusalCue", out.board);
    maze->refusalCue = AddPicture(cue, platform::Shape::Ring, {0.78f, 0.78f}, kRefusal, kDotLayer);
    cue->SetActive(false);

    // The path's ends: a square pad under its first dot, a ring round its head.
    GameObject* startMark = scene.CreateObject("PathStart", out.board);
    AddPicture(startMark, platform::Shape::RoundedRect, {0.66f, 0.66f}, colors::kPath, kPathLayer)->cornerRadius = 0.1f;
    startMark->SetActive(false);
    maze->startMark = startMark;
    GameObject* headMark = scene.CreateObject("PathHead", out.board);
    AddPicture(headMark, platform::Shape::Ring, {0.74f, 0.74f}, colors::kText, kDotLayer);
    headMark->SetActive(false);
    maze->headMark = headMark;

    GameObject* leadObject = scene.CreateObject("Lead", out.board);
    maze->lead = leadObject->AddComponent<platform::Polyline>();
    maze->lead->space = container;
    maze->lead->width = kLeadWidth;
    maze->lead->color = LeadColor();
    maze->lead->layer = kPathLayer;

    GameObject* solutionObject = scene.CreateObject("Solution", out.board);
    maze->solution = solutionObject->AddComponent<platform::Polyline>();
    maze->solution->width = kSolutionWidth;
    maze->solution->color = colors::kSolution;
    maze->solution->layer = kSolutionLayer;

    GameObject* hintObject = scene.CreateObject("Hint", out.board);
    maze->hint = hintObject->AddComponent<platform::Polyline>();
    maze->hint->space = container;
    maze->hint->width = kSolutionWidth * 1.4f;
    maze->hint->color = colors::kSolution;
    maze->hint->layer = kSolutionLayer;
    // A dot the path should not have entered: a coral ring that stays until the path changes.
    GameObject* wrong = scene.CreateObject("HintWrong", out.board);
    AddPicture(wrong, platform::Shape::Ring, {0.8f, 0.8f}, kRefusal, kSolutionLayer);
    wrong->SetActive(false);
    maze->hintWrong = wrong;

    GameObject* start = scene.CreateObject("SolutionStart", solutionObject);
    AddPicture(start, platform::Shape::Ring, {0.62f, 0.62f}, colors::kSolution, kSolutionLayer);
    start->SetActive(false);
    maze->solutionStart = start;

    GameObject* win = scene.CreateObject("WinSound", out.board);
    maze->winSound = AddSound(win, platform::MakeWinChime(), 0.9f, app::AudioController::TYPE::SOUNDS);
    GameObject* refusal = scene.CreateObject("RefusalSound", out.board);
    maze->refusalSound = AddSound(refusal, platform::MakeRefusalTone(), 0.6f, app::AudioController::TYPE::SOUNDS);

    GameObject* input = scene.CreateObject("Input", out.board);
    auto* fingers = input->AddComponent<play::PlayerInputManager>();
    fingers->board = maze;
    fingers->camera = camera;
    return out;
}

void BuildGame(Scene& scene) { BuildBoardScene(scene, false); }

}  // namespace scenes
