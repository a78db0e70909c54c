// "01_Home": the title, one button per world in the data folder, the continue button, the
// settings button, the exit panel behind the back key, the fade, the background and the music.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/back_key_controller.h"
#include "app/costanti.h"
#include "app/my_application.h"
#include "app/popup_panel.h"
#include "app/scene_loader.h"
#include "app/world_selection.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/localisation.h"
#include "platform/settings_store.h"
#include "platform/sprites.h"
#include "platform/synth.h"
#include "scenes/endless_scenes.h"
#include "scenes/menu_screen.h"
#include "scenes/scenes.h"
#include "scenes/screen_turn.h"
#include "scenes/ui_kit.h"

namespace scenes {

using app::WorldFile;
using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::TextAlign;
using platform::TextLabel;
using platform::UIImage;
using platform::Vec2;
namespace colors = ui::colors;

namespace {

constexpr float kMargin = 32;
constexpr float kGap = 20;
// The screen's content is one column, centred on the screen: header, grid, footer. On a screen
// taller than the reference the composition stays together instead of drifting apart.
constexpr float kEdge = 36;             // kept free above and below the column
constexpr float kHeaderHeight = 270;    // title, subtitle and the grid's caption
constexpr float kFooterWithPlay = 184;  // the space above the continue button, and the button
constexpr float kFooterWithout = 24;
constexpr float kMaxRow = 150;
constexpr float kMinRow = ui::kMinTouch;
constexpr float kPreview = 88;  // the little board on each world button
// A landscape screen shows the portrait reference screen's height, so its reference pixels are
// small: there the title, the modes and continue stand left of the grid of worlds, and the whole
// is this much larger. kMinRow becomes 66 pixels on the smallest landscape screen, 800 x 480.
constexpr float kLandscapeScale = 1.6f;
constexpr float kSideWidth = 640;  // the left-hand part, in portrait units
constexpr float kPaneGap = 36;
constexpr float kLandscapeGridWidth = 620;
constexpr float kCaptionRoom = 44;  // the grid's caption above it

// The little boards' dots, in the theme in use.
Color DotDim() { return ui::CurrentTheme() == ui::Theme::Dark ? Color::Rgb(0x4a557f) : colors::kDot; }
Color DotLit() { return colors::kDotSelected; }

std::string SizeText(int width, int height) { return std::to_string(width) + " \xc3\x97 " + std::to_string(height); }

// Lights the dots of a world button's little board in proportion to the levels solved, once the
// world button has read its progress (it starts first: it sits on the parent object). A world
// that has just been completed lights its dots one by one instead, and then shows its mark.
class BoardPreview : public platform::Behaviour<BoardPreview> {
public:
    platform::Ref<app::WorldController> world;
    std::vector<platform::Ref<UIImage>> dots;  // in path order
    platform::Ref<UIImage> edge;               // the card's rim: golden once complete
    bool celebrate = false;
    platform::Ref<platform::AudioSource> chime;
    platform::Ref<GameObject> toast;

    void Start() override {
        if (!world) return;
        if (edge && world->complete) edge->color = colors::kAccent;
        if (celebrate && world->complete) {
            StartTask(Celebrate());
            return;
        }
        int total = std::max(1, world->totalLevels);
        int done = std::clamp(world->solvedCount, 0, total);
        // The first dot is always lit: where the path begins.
        int lit =
            world->complete ? int(dots.size()) : std::max(1, int(double(done) / total * double(dots.size()) + 0.5));
        for (size_t i = 0; i < dots.size(); ++i) dots[i]->color = int(i) < lit ? DotLit() : DotDim();
    }

private:
    platform::Task Celebrate() {
        GameObject* mark = world->completeMark;
        if (mark) mark->SetActive(false);
        for (UIImage* d : dots) d->color = DotDim();
        co_await platform::WaitSeconds(1.0);  // the opening fade clears first
        if (toast) {
            toast->SetActive(true);
            if (auto* anim = toast->GetComponent<platform::Animator>()) anim->SetTrigger("Show");
        }
        if (chime) chime->Play();
        const double step = 0.9 / double(std::max<size_t>(1, dots.size()));
        for (UIImage* d : dots) {
            d->color = DotLit();
            co_await platform::WaitSeconds(step);
        }
        if (mark) {
            mark->SetActive(true);
            if (auto* anim = mark->GetComponent<platform::Animator>()) anim->SetTrigger("Show");
        }
        co_await platform::WaitSeconds(2.0);
        if (toast)
            if (auto* anim = toast->GetComponent<platform::Animator>()) anim->SetTrigger("Hide");
    }
};

constexpr float kLevelsPart = kPreview + 36;  // the card's left part: the little board, opening the levels

BoardPreview* MakeBoardPreview(Scene& scene, GameObject* part, app::WorldController* world, int width, int height) {
    // Boards larger than 8 show their top-left 8 x 8: the preview is a picture, not a map.
    int w = std::min(width, 8), h = std::min(height, 8);
    float step = kPreview / float(std::max(w, h));
    float dot = step * 0.56f;
    auto* area = ui::MakeRect(scene, part, "Preview", {.size = {kPreview, kPreview}, .offset = {0, -6}});
    auto* preview = area->gameObject()->AddComponent<BoardPreview>();
    preview->world = world;
    float x0 = (kPreview - step * float(w)) * 0.5f + step * 0.5f;
    float y0 = (kPreview - step * float(h)) * 0.5f + step * 0.5f;
    // Path order: along the rows, turning at each end, as a first path would go.
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) {
            int c = r % 2 == 0 ? i : w - 1 - i;
            UIImage* d = ui::MakePanel(
                scene, area->gameObject(), "Dot",
                {.anchor = {0, 0}, .size = {dot, dot}, .offset = {x0 + step * float(c), y0 + step * float(r)}},
                DotDim(), dot * 0.5f, false);
            preview->dots.emplace_back(d);
        }
    return preview;
}

// A world's card: on the left its little board, which opens the world's levels; the rest of the
// card plays on from the stored level.
BoardPreview* MakeWorldButton(Scene& scene, GameObject* grid, const WorldFile& file, Vec2 at, Vec2 size) {
    const std::string name = std::to_string(file.width) + "x" + std::to_string(file.height);
    UIImage* edge =
        ui::MakePanel(scene, grid, "Card_" + name, {.anchor = {0, 0}, .size = size, .offset = at, .pivot = {0, 0}},
                      colors::kPanelEdge, 30);
    GameObject* card = edge->gameObject();
    ui::MakePanel(scene, card, "Face", {.size = {size.x - 6, size.y - 6}}, colors::kPanel, 27, false);

    UIImage* play = ui::MakePanel(
        scene, card, "World_" + name,
        {.anchor = {0, 0}, .size = {size.x - kLevelsPart, size.y}, .offset = {kLevelsPart, 0}, .pivot = {0, 0}},
        colors::kPanel.WithAlpha(0), 27);
    GameObject* g = play->gameObject();
    auto* world = g->AddComponent<app::WorldController>();
    world->width = file.width;
    world->height = file.height;
    world->totalLevels = file.totalLevels;
    world->unavailable = file.unavailable;
    g->AddComponent<platform::Button>()->onClick = [world] { world->OnClick(); };

    // The whole height of the card is the button, the tile inside it what shows.
    UIImage* levels =
        ui::MakePanel(scene, card, "Levels_" + name,
                      {.anchor = {0, 0}, .size = {kLevelsPart, size.y}, .offset = {0, 0}, .pivot = {0, 0}},
                      colors::kPanel.WithAlpha(0), 27);
    levels->gameObject()->AddComponent<platform::Button>()->onClick = [world] { world->OpenLevels(); };
    UIImage* tile =
        ui::MakePanel(scene, levels->gameObject(), "Tile", {.size = {kLevelsPart - 16, size.y - 16}, .offset = {4, 0}},
                      colors::kBackground.WithAlpha(0.55f), 22, false);
    // The sign that the little board opens a list.
    ui::MakePanel(scene, tile->gameObject(), "LevelsIcon",
                  {.anchor = {0.5f, 1}, .size = {26, 26}, .offset = {0, -4}, .pivot = {0.5f, 1}}, colors::kTextDim, 0,
                  false)
        ->sprite = platform::sprites::kIconGrid;

    float textX = 10;
    float textW = size.x - kLevelsPart - textX - 12;
    std::string sizeText = SizeText(file.width, file.height);
    // "5 × 5" is six bytes; "10 × 10" gets smaller, and small enough to stay on one line in a narrow
    // card: its width in ems, by the bold face's advances (digits 0.70, space 0.35, "×" 0.84).
    float sizeEms = 0;
    for (size_t i = 0; i < sizeText.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(sizeText[i]);
        if (ch == 0xc3) {  // "×", two bytes
            sizeEms += 0.84f;
            ++i;
        } else {
            sizeEms += ch == ' ' ? 0.35f : 0.70f;
        }
    }
    const float sizeFont = std::min(sizeText.size() <= 6 ? 52.0f : 40.0f, textW * 0.95f / std::max(sizeEms, 1.0f));
    // Why a world cannot be played takes two lines: smaller, and lower, so it stays under the size.
    const bool unavailable = !file.unavailable.empty();
    ui::MakeLabel(scene, g, "Size", sizeText,
                  {.anchor = {0, 0.5f},
                   .size = {textW, 64},
                   .offset = {textX, unavailable ? -26.0f : -18.0f},
                   .pivot = {0, 0.5f}},
                  sizeFont, colors::kText, TextAlign::Left, true);
    world->levelText = ui::MakeLabel(scene, g, "Progress", "1 / " + std::to_string(file.totalLevels),
                                     {.anchor = {0, 0.5f},
                                      .size = {textW, unavailable ? 56.0f : 40.0f},
                                      .offset = {textX, unavailable ? 38.0f : 32.0f},
                                      .pivot = {0, 0.5f}},
                                     unavailable ? 22.0f : ui::kSmallFont, colors::kTextDim, TextAlign::Left, false);
    // Under the size, beside the progress, where no text reaches.
    UIImage* mark = ui::MakePanel(scene, card, "CompleteMark",
                                  {.anchor = {1, 1}, .size = {44, 44}, .offset = {-14, -14}, .pivot = {1, 1}},
                                  colors::kAccent, 0, false);
    mark->sprite = platform::sprites::kIconStar;
    ui::AddShowHide(mark->gameObject(), {0, 16}, false, 0.35f);
    mark->gameObject()->SetActive(false);
    world->completeMark = mark->gameObject();
    BoardPreview* preview = MakeBoardPreview(scene, tile->gameObject(), world, file.width, file.height);
    preview->edge = edge;
    return preview;
}

struct GridLayout {
    int columns = 2;
    int rows = 0;
    float width = platform::Screen::kReferenceWidth - 2 * kMargin;
    float row = kMaxRow;
    float cell = 0;
    float height = 0;
};

// Two columns; rows as high as the room allows, between a finger's size and kMaxRow. In
// landscape the grid has the screen's whole height beside the left-hand part.
GridLayout LayoutGrid(size_t count, float footer, bool landscape) {
    GridLayout g;
    if (landscape) g.width = kLandscapeGridWidth;
    g.rows = (int(count) + g.columns - 1) / g.columns;
    float room = landscape ? platform::Screen::kReferenceHeight / kLandscapeScale - 2 * kEdge - kCaptionRoom
                           : platform::Screen::kReferenceHeight - 2 * kEdge - kHeaderHeight - footer;
    if (g.rows > 0) g.row = std::clamp((room - kGap * float(g.rows - 1)) / float(g.rows), kMinRow, kMaxRow);
    g.height = g.rows > 0 ? g.row * float(g.rows) + kGap * float(g.rows - 1) : 100;
    g.cell = (g.width - kGap * float(g.columns - 1)) / float(g.columns);
    return g;
}

void MakeWorldGrid(Scene& scene, GameObject* column, const std::vector<WorldFile>& worlds, const GridLayout& g,
                   const ui::Place& place, const std::string& completed, GameObject* toast,
                   platform::AudioSource* chime) {
    auto* grid = ui::MakeRect(scene, column, "Worlds", place);
    Localise(ui::MakeLabel(scene, grid->gameObject(), "Caption", "",
                           {.anchor = {0, 0}, .size = {g.width - 12, 44}, .offset = {6, -12}, .pivot = {0, 1}},
                           ui::kSmallFont, colors::kTextDim, TextAlign::Left, true),
             "home.worlds", "Choose a board");
    for (size_t i = 0; i < worlds.size(); ++i) {
        int r = int(i) / g.columns, c = int(i) % g.columns;
        // An odd last button sits in the middle of its row.
        // A short last row sits in the middle.
        const int inRow = r + 1 < g.rows ? g.columns : int(worlds.size()) - r * g.columns;
        float x = float(c) * (g.cell + kGap) + float(g.columns - inRow) * (g.cell + kGap) * 0.5f;
        BoardPreview* preview =
            MakeWorldButton(scene, grid->gameObject(), worlds[i], {x, float(r) * (g.row + kGap)}, {g.cell, g.row});
        if (std::to_string(worlds[i].width) + "x" + std::to_string(worlds[i].height) == completed) {
            preview->celebrate = true;
            preview->toast = toast;
            preview->chime = chime;
        }
    }
    if (worlds.empty())
        ui::MakeLabel(scene, grid->gameObject(), "NoWorlds", "No boards found", {.size = {g.width, 80}}, ui::kBodyFont,
                      colors::kTextDim);
}

// The continue button: shown while a world chosen for play can go on (app::FindContinuation).
void MakePlayButton(Scene& scene, GameObject* canvas, const app::Continuation& next) {
    UIImage* face = ui::MakePanel(scene, canvas, "PlayButton",
                                  {.anchor = {0.5f, 1}, .size = {560, 124}, .offset = {0, 0}, .pivot = {0.5f, 1}},
                                  colors::kAccent, 36);
    GameObject* g = face->gameObject();
    auto* play = g->AddComponent<app::PlayButton>();
    // The world and the level go into the application object at the tap: the world may not have
    // been read in this run.
    g->AddComponent<platform::Button>()->onClick = [play, next] {
        if (play->Enabled() && app::PrepareContinuation(next)) play->OnClick();
    };

    UIImage* icon =
        ui::MakePanel(scene, g, "Icon", {.anchor = {0, 0.5f}, .size = {64, 64}, .offset = {40, 0}, .pivot = {0, 0.5f}},
                      colors::kAccentText, 0, false);
    play->image = icon;
    play->iddle = platform::sprites::kIconPlay;
    play->tapped = platform::sprites::kIconStar;
    icon->sprite = play->iddle;

    Localise(ui::MakeLabel(scene, g, "Label", "",
                           {.anchor = {0, 0.5f}, .size = {400, 56}, .offset = {130, -18}, .pivot = {0, 0.5f}}, 44,
                           colors::kAccentText, TextAlign::Left, true),
             "home.continue", "Continue");
    std::string levelWord = platform::Localisation::Current().Get("home.level", "Level");
    ui::MakeLabel(scene, g, "Detail",
                  SizeText(next.width, next.height) + "  \xc2\xb7  " + levelWord + " " + std::to_string(next.index + 1),
                  {.anchor = {0, 0.5f}, .size = {400, 40}, .offset = {130, 26}, .pivot = {0, 0.5f}}, ui::kSmallFont,
                  colors::kAccentText.WithAlpha(0.75f), TextAlign::Left, false);
}

// The top row's settings button (the sound toggles live on the settings screen).
void MakeSettingsButton(Scene& scene, GameObject* canvas, app::SceneLoader* loader) {
    GameObject* button =
        ui::MakeIconButton(scene, canvas, "SettingsButton", platform::sprites::kIconSettings,
                           {.anchor = {1, 0}, .size = {104, 104}, .offset = {-28, 32}, .pivot = {1, 0}},
                           [loader] { loader->LoadSceneAsync(app::Costanti::SETTINGS_SCENE); })
            ->gameObject();
    // 104 reference pixels become 67 pixels on an 800 x 480 screen; top left, over the title,
    // where the grid does not reach.
    constexpr float k = 1.72f;
    ui::OnLandscape(
        button, ui::Place{.anchor = {0, 0}, .size = {104 * k, 104 * k}, .offset = {28 * k, 32 * k}, .pivot = {0, 0}},
        k);
}

// "5 × 5 complete!" over the title while a world that has just been completed celebrates.
GameObject* MakeCompletionToast(Scene& scene, GameObject* canvas, const std::string& key) {
    int w = 0, h = 0;
    std::sscanf(key.c_str(), "%dx%d", &w, &h);
    UIImage* pill =
        ui::MakePanel(scene, canvas, "CompleteToast",
                      {.anchor = {0.5f, 0}, .size = {600, 120}, .offset = {0, 40}, .pivot = {0.5f, 0}, .layer = 30},
                      colors::kAccent, 60, false);
    GameObject* g = pill->gameObject();
    ui::MakePanel(scene, g, "Star", {.anchor = {0, 0.5f}, .size = {64, 64}, .offset = {36, 0}, .pivot = {0, 0.5f}},
                  colors::kAccentText, 0, false)
        ->sprite = platform::sprites::kIconStar;
    std::string word = platform::Localisation::Current().Get("home.complete", "complete!");
    ui::MakeLabel(scene, g, "Text", SizeText(w, h) + " " + word,
                  {.anchor = {0, 0.5f}, .size = {480, 100}, .offset = {112, 0}, .pivot = {0, 0.5f}},
                  ui::kHeadingFont * 0.8f, colors::kAccentText, TextAlign::Left, true);
    ui::AddShowHide(g, {0, -40}, true, 0.3f);
    ui::OnLandscape(g, std::nullopt, kLandscapeScale, {0, -40 * kLandscapeScale});
    g->SetActive(false);
    return g;
}

}  // namespace

void BuildHome(Scene& scene) {
    ui::MakeCamera(scene);

    AddBackdropAndMusic(scene, ui::BackgroundPictures().back());

    GameObject* canvas = ui::MakeCanvasRoot(scene, "Canvas", 0);
    GameObject* control = scene.CreateObject("SceneControl", canvas);
    auto* loader = control->AddComponent<app::SceneLoader>();  // no previous scene: back shows the exit panel
    control->AddComponent<app::BackKeyController>()->sceneLoader = loader;

    // The worlds, and the continue button when a world has been chosen.
    std::vector<WorldFile> worlds;
    if (auto* data = platform::Engine::Current().Service<platform::DataFolder>()) worlds = app::ListWorlds(*data);
    app::MyApplication* application = app::MyApplication::HasLiveInstance() ? app::MyApplication::Instance() : nullptr;
    const std::optional<app::Continuation> next = app::FindContinuation(worlds);
    const bool canContinue = next.has_value();
    float footer = (canContinue ? kFooterWithPlay : kFooterWithout) + kModeButtonsHeight;
    const bool landscape = ui::IsLandscape();
    GridLayout grid = LayoutGrid(worlds.size(), footer, landscape);
    // Portrait: one column, header over grid over footer. Landscape: the header and the footer
    // stacked on the left, the grid on the right, all of it kLandscapeScale times larger.
    const float sideHeight = kHeaderHeight - 80 + kModeButtonsHeight + (canContinue ? 154 : 0);
    const Vec2 columnSize =
        landscape ? Vec2{kSideWidth + kPaneGap + grid.width, std::max(sideHeight, kCaptionRoom + grid.height)}
                  : Vec2{platform::Screen::kReferenceWidth, kHeaderHeight + grid.height + footer};
    GameObject* column = ui::MakeRect(scene, canvas, "Column", {.size = columnSize})->gameObject();
    if (landscape) ui::OnLandscape(column, std::nullopt, kLandscapeScale);
    GameObject* side = landscape
                           ? ui::MakeRect(scene, column, "Side",
                                          {.anchor = {0, 0.5f}, .size = {kSideWidth, sideHeight}, .pivot = {0, 0.5f}})
                                 ->gameObject()
                           : column;

    ui::MakeLabel(scene, side, "Title", "dotpath",
                  {.anchor = {0.5f, 0}, .size = {440, 124}, .offset = {0, 0}, .pivot = {0.5f, 0}}, ui::kTitleFont,
                  colors::kText, TextAlign::Center, true);
    platform::TextLabel* subtitle =
        Localise(ui::MakeLabel(scene, side, "Subtitle", "",
                               {.anchor = {0.5f, 0}, .size = {600, 44}, .offset = {0, 128}, .pivot = {0.5f, 0}},
                               ui::kSmallFont, colors::kTextDim),
                 "home.subtitle", "One line through every dot");
    // A player started from a menu sees no terminal: the home screen says when progress is lost.
    auto* settings = platform::Engine::Current().Service<platform::SettingsStore>();
    if (std::string problem = settings ? settings->SaveProblem() : ""; !problem.empty()) {
        platform::Localisation::Current().SetTranslationKey(*subtitle, "");
        subtitle->text = platform::Localisation::Current().Get("home.unsaved", "Progress not saved") + ": " + problem;
        subtitle->fallbackText = subtitle->text;
        subtitle->color = colors::kAccent;
        platform::log::Warning("Progress not saved: " + problem);
    }
    // A world completed since the last visit celebrates on its card.
    std::string completed = application ? application->TakeCompletedWorld() : "";
    GameObject* toast = nullptr;
    platform::AudioSource* chime = nullptr;
    if (!completed.empty()) {
        toast = MakeCompletionToast(scene, canvas, completed);
        GameObject* sound = scene.CreateObject("CompleteChime");
        chime = sound->AddComponent<platform::AudioSource>();
        chime->clip = platform::MakeWinChime();
        chime->volume = 0.9f;
        sound->AddComponent<app::AudioController>()->SetType(app::AudioController::TYPE::SOUNDS);
    }
    const ui::Place gridPlace = landscape ? ui::Place{.anchor = {1, 0.5f},
                                                      .size = {grid.width, grid.height},
                                                      .offset = {0, kCaptionRoom / 2},
                                                      .pivot = {1, 0.5f}}
                                          : ui::Place{.anchor = {0.5f, 0},
                                                      .size = {grid.width, grid.height},
                                                      .offset = {0, kHeaderHeight},
                                                      .pivot = {0.5f, 0}};
    MakeWorldGrid(scene, column, worlds, grid, gridPlace, completed, toast, chime);
    if (landscape)
        MakeModeButtons(scene, side, kHeaderHeight - 80, kSideWidth);
    else
        MakeModeButtons(scene, column, kHeaderHeight + grid.height);
    if (canContinue) MakePlayButton(scene, side, *next);
    MakeSettingsButton(scene, canvas, loader);

    MakeExitPanel(scene, canvas, loader, kLandscapeScale);

    // The white fade, over everything; it starts white and clears as the screen opens.
    loader->lightImage = ui::MakeFullScreenImage(scene, canvas, "Light", colors::kWhite, 100, false);
    control->AddComponent<LightFadeOff>()->loader = loader;
    auto* turn = control->AddComponent<RebuildOnTurn>();
    turn->sceneName = app::Costanti::MAIN_MENU_SCENE;
    turn->landscape = landscape;
}

}  // namespace scenes
