// "01_Home": the title, one button per world in the data folder, the continue button, the sound
// toggle, the exit panel behind the back key, the fade, the background and the music.
#include <algorithm>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/back_key_controller.h"
#include "app/my_application.h"
#include "app/popup_panel.h"
#include "app/scene_loader.h"
#include "app/world_selection.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/localisation.h"
#include "platform/sprites.h"
#include "platform/synth.h"
#include "scenes/endless_scenes.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::TextAlign;
using platform::TextLabel;
using platform::UIImage;
using platform::Vec2;
using app::WorldFile;
namespace colors = ui::colors;

namespace {

constexpr float kMargin = 32;
constexpr float kGap = 20;
// The screen's content is one column, centred on the screen: header, grid, footer. On a screen
// taller than the reference the composition stays together instead of drifting apart.
constexpr float kEdge = 36;              // kept free above and below the column
constexpr float kHeaderHeight = 270;     // title, subtitle and the grid's caption
constexpr float kFooterWithPlay = 184;   // the space above the continue button, and the button
constexpr float kFooterWithout = 24;
constexpr float kMaxRow = 150;
constexpr float kMinRow = ui::kMinTouch;
constexpr float kPreview = 88;           // the little board on each world button

const Color kDotDim = Color::Rgb(0x4a557f);
const Color kDotLit = colors::kDotSelected;

// A text label that takes its text from the string tables, with `english` as its fallback.
TextLabel* Localise(TextLabel* label, const std::string& key, const std::string& english) {
    label->fallbackText = english;
    label->text = english;
    platform::Localisation::Current().SetTranslationKey(*label, key);
    return label;
}

std::string SizeText(int width, int height) { return std::to_string(width) + " \xc3\x97 " + std::to_string(height); }

// Lights the dots of a world button's little board in proportion to the levels done, once the
// world button has read its progress (it starts first: it sits on the parent object).
class BoardPreview : public platform::Behaviour<BoardPreview> {
public:
    platform::Ref<app::WorldController> world;
    std::vector<platform::Ref<UIImage>> dots;  // in path order

    void Start() override {
        if (!world) return;
        int total = std::max(1, world->totalLevels);
        int done = std::clamp(world->levelIndex, 0, total);
        // The first dot is always lit: where the path begins.
        int lit = std::max(1, int(double(done) / total * double(dots.size()) + 0.5));
        for (size_t i = 0; i < dots.size(); ++i) dots[i]->color = int(i) < lit ? kDotLit : kDotDim;
    }
};

// Fades the white light off when the screen opens, so that the fade of the scene change ends
// softly instead of cutting from white to the screen.
class LightFadeOff : public platform::Behaviour<LightFadeOff> {
public:
    platform::Ref<app::SceneLoader> loader;
    void Start() override {
        if (loader) StartTask(loader->FadeOffLight());
    }
};

const std::vector<platform::ClipPtr>& MusicLoops() {
    static const std::vector<platform::ClipPtr> loops = platform::MakeMusicLoops();
    return loops;
}

void MakeBoardPreview(Scene& scene, GameObject* button, app::WorldController* world, int width, int height) {
    // Boards larger than 8 show their top-left 8 x 8: the preview is a picture, not a map.
    int w = std::min(width, 8), h = std::min(height, 8);
    float step = kPreview / float(std::max(w, h));
    float dot = step * 0.56f;
    auto* area = ui::MakeRect(scene, button, "Preview",
                              {.anchor = {0, 0.5f}, .size = {kPreview, kPreview}, .offset = {22, 0}, .pivot = {0, 0.5f}});
    auto* preview = area->gameObject()->AddComponent<BoardPreview>();
    preview->world = world;
    float x0 = (kPreview - step * float(w)) * 0.5f + step * 0.5f;
    float y0 = (kPreview - step * float(h)) * 0.5f + step * 0.5f;
    // Path order: along the rows, turning at each end, as a first path would go.
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) {
            int c = r % 2 == 0 ? i : w - 1 - i;
            UIImage* d = ui::MakePanel(scene, area->gameObject(), "Dot",
                                       {.anchor = {0, 0}, .size = {dot, dot}, .offset = {x0 + step * float(c), y0 + step * float(r)}},
                                       kDotDim, dot * 0.5f, false);
            preview->dots.emplace_back(d);
        }
}

void MakeWorldButton(Scene& scene, GameObject* grid, const WorldFile& file, Vec2 at, Vec2 size) {
    UIImage* edge = ui::MakePanel(scene, grid, "World_" + std::to_string(file.width) + "x" + std::to_string(file.height),
                                  {.anchor = {0, 0}, .size = size, .offset = at, .pivot = {0, 0}}, colors::kPanelEdge, 30);
    GameObject* g = edge->gameObject();
    ui::MakePanel(scene, g, "Face", {.size = {size.x - 6, size.y - 6}}, colors::kPanel, 27, false);

    auto* world = g->AddComponent<app::WorldController>();
    world->width = file.width;
    world->height = file.height;
    world->totalLevels = file.totalLevels;
    world->unavailable = file.unavailable;
    g->AddComponent<platform::Button>()->onClick = [world] { world->OnClick(); };

    float textX = 22 + kPreview + 18;
    float textW = size.x - textX - 16;
    std::string sizeText = SizeText(file.width, file.height);
    float sizeFont = sizeText.size() <= 6 ? 52 : 40;  // "5 × 5" is six bytes; "10 × 10" gets smaller
    ui::MakeLabel(scene, g, "Size", sizeText,
                  {.anchor = {0, 0.5f}, .size = {textW, 64}, .offset = {textX, -18}, .pivot = {0, 0.5f}}, sizeFont,
                  colors::kText, TextAlign::Left, true);
    world->levelText = ui::MakeLabel(scene, g, "Progress", "1 / " + std::to_string(file.totalLevels),
                                     {.anchor = {0, 0.5f}, .size = {textW, 40}, .offset = {textX, 32}, .pivot = {0, 0.5f}},
                                     ui::kSmallFont, colors::kTextDim, TextAlign::Left, false);
    MakeBoardPreview(scene, g, world, file.width, file.height);
}

struct GridLayout {
    int columns = 2;
    int rows = 0;
    float width = platform::Screen::kReferenceWidth - 2 * kMargin;
    float row = kMaxRow;
    float cell = 0;
    float height = 0;
};

// Two columns; rows as high as the room allows, between a finger's size and kMaxRow.
GridLayout LayoutGrid(size_t count, float footer) {
    GridLayout g;
    g.rows = int(count + 1) / g.columns;
    float room = platform::Screen::kReferenceHeight - 2 * kEdge - kHeaderHeight - footer;
    if (g.rows > 0) g.row = std::clamp((room - kGap * float(g.rows - 1)) / float(g.rows), kMinRow, kMaxRow);
    g.height = g.rows > 0 ? g.row * float(g.rows) + kGap * float(g.rows - 1) : 100;
    g.cell = (g.width - kGap * float(g.columns - 1)) / float(g.columns);
    return g;
}

void MakeWorldGrid(Scene& scene, GameObject* column, const std::vector<WorldFile>& worlds, const GridLayout& g) {
    auto* grid = ui::MakeRect(scene, column, "Worlds",
                              {.anchor = {0.5f, 0}, .size = {g.width, g.height}, .offset = {0, kHeaderHeight}, .pivot = {0.5f, 0}});
    Localise(ui::MakeLabel(scene, grid->gameObject(), "Caption", "",
                           {.anchor = {0, 0}, .size = {g.width, 44}, .offset = {6, -12}, .pivot = {0, 1}}, ui::kSmallFont,
                           colors::kTextDim, TextAlign::Left, true),
             "home.worlds", "Choose a board");
    for (size_t i = 0; i < worlds.size(); ++i) {
        int r = int(i) / g.columns, c = int(i) % g.columns;
        // An odd last button sits in the middle of its row.
        bool alone = i + 1 == worlds.size() && worlds.size() % 2 == 1;
        float x = alone ? (g.width - g.cell) * 0.5f : float(c) * (g.cell + kGap);
        MakeWorldButton(scene, grid->gameObject(), worlds[i], {x, float(r) * (g.row + kGap)}, {g.cell, g.row});
    }
    if (worlds.empty())
        ui::MakeLabel(scene, grid->gameObject(), "NoWorlds", "No boards found", {.size = {g.width, 80}}, ui::kBodyFont,
                      colors::kTextDim);
}

// The continue button: shown when the application object holds a chosen world.
void MakePlayButton(Scene& scene, GameObject* canvas, const app::MyApplication& application) {
    const auto& levels = application.World().Levels();
    int index = std::clamp(application.LevelIndex(), 0, int(levels.size()) - 1);
    const model::Level& level = levels[size_t(index)];

    UIImage* face = ui::MakePanel(scene, canvas, "PlayButton",
                                  {.anchor = {0.5f, 1}, .size = {560, 124}, .offset = {0, 0}, .pivot = {0.5f, 1}},
                                  colors::kAccent, 36);
    GameObject* g = face->gameObject();
    auto* play = g->AddComponent<app::PlayButton>();
    g->AddComponent<platform::Button>()->onClick = [play] { play->OnClick(); };

    UIImage* icon = ui::MakePanel(scene, g, "Icon", {.anchor = {0, 0.5f}, .size = {64, 64}, .offset = {40, 0}, .pivot = {0, 0.5f}},
                                  colors::kAccentText, 0, false);
    play->image = icon;
    play->iddle = platform::sprites::kIconPlay;
    play->tapped = platform::sprites::kIconStar;
    icon->sprite = play->iddle;

    Localise(ui::MakeLabel(scene, g, "Label", "", {.anchor = {0, 0.5f}, .size = {400, 56}, .offset = {130, -18}, .pivot = {0, 0.5f}},
                           44, colors::kAccentText, TextAlign::Left, true),
             "home.continue", "Continue");
    std::string levelWord = platform::Localisation::Current().Get("home.level", "Level");
    ui::MakeLabel(scene, g, "Detail", SizeText(level.Width(), level.Height()) + "  \xc2\xb7  " + levelWord + " " + std::to_string(index + 1),
                  {.anchor = {0, 0.5f}, .size = {400, 40}, .offset = {130, 26}, .pivot = {0, 0.5f}}, ui::kSmallFont,
                  colors::kAccentText.WithAlpha(0.75f), TextAlign::Left, false);
}

void MakeExitPanel(Scene& scene, GameObject* canvas, app::SceneLoader* loader) {
    GameObject* modal = ui::MakeModal(scene, canvas, "ExitPanel", {600, 430}, 50);
    GameObject* card = ui::ModalCard(modal);
    auto* panel = modal->AddComponent<app::PopupPanel>();
    panel->SetSelf(modal);
    Localise(ui::MakeLabel(scene, card, "Title", "", {.anchor = {0.5f, 0}, .size = {540, 80}, .offset = {0, 48}, .pivot = {0.5f, 0}},
                           ui::kHeadingFont * 0.85f, colors::kText, TextAlign::Center, true),
             "exit.title", "Leave dotpath?");
    Localise(ui::MakeLabel(scene, card, "Body", "", {.anchor = {0.5f, 0}, .size = {540, 60}, .offset = {0, 142}, .pivot = {0.5f, 0}},
                           ui::kSmallFont, colors::kTextDim),
             "exit.body", "Your progress is saved.");
    auto* quit = ui::MakeTextButton(scene, card, "QuitButton", "",
                                    {.anchor = {0.5f, 1}, .size = {240, 116}, .offset = {-132, -44}, .pivot = {0.5f, 1}},
                                    [loader] { loader->QuitGame(); }, colors::kDanger, colors::kAccentText);
    Localise(ui::ButtonLabel(quit), "exit.quit", "Quit");
    auto* stay = ui::MakeTextButton(scene, card, "StayButton", "",
                                    {.anchor = {0.5f, 1}, .size = {240, 116}, .offset = {132, -44}, .pivot = {0.5f, 1}},
                                    [panel] { panel->Hide(); }, colors::kSecondary, colors::kText);
    Localise(ui::ButtonLabel(stay), "exit.stay", "Stay");
    loader->exitPanel = panel;
}

void MakeSoundToggle(Scene& scene, GameObject* canvas) {
    platform::Button* button = ui::MakeIconButton(scene, canvas, "SoundButton", platform::sprites::kIconSoundOn,
                                                  {.anchor = {1, 0}, .size = {104, 104}, .offset = {-28, 32}, .pivot = {1, 0}},
                                                  nullptr);
    auto* toggle = button->gameObject()->AddComponent<app::AudioManager>();
    toggle->image = ui::ButtonIcon(button);
    toggle->icons = {platform::sprites::kIconSoundOff, platform::sprites::kIconSoundOn};
    button->onClick = [toggle] { toggle->OnClick(); };
}

}  // namespace

void BuildHome(Scene& scene) {
    ui::MakeCamera(scene);

    // Background and music.
    GameObject* back = ui::MakeCanvasRoot(scene, "BackgroundCanvas", -10);
    UIImage* bg = ui::MakeFullScreenImage(scene, back, "Background", colors::kWhite, -10, false, platform::sprites::kBg5);
    auto* background = bg->gameObject()->AddComponent<app::BackgroundImage>();
    background->image = bg;
    background->pictures = {platform::sprites::kBg5};

    GameObject* music = scene.CreateObject("Music");
    auto* source = music->AddComponent<platform::AudioSource>();
    source->volume = 0.6f;
    music->AddComponent<app::AudioController>()->SetType(app::AudioController::TYPE::MUSIC);
    auto* playlist = music->AddComponent<app::BackgroundMusic>();
    playlist->source = source;
    playlist->clips = MusicLoops();

    GameObject* canvas = ui::MakeCanvasRoot(scene, "Canvas", 0);
    GameObject* control = scene.CreateObject("SceneControl", canvas);
    auto* loader = control->AddComponent<app::SceneLoader>();  // no previous scene: back shows the exit panel
    control->AddComponent<app::BackKeyController>()->sceneLoader = loader;

    // The worlds, and the continue button when a world has been chosen.
    std::vector<WorldFile> worlds;
    if (auto* data = platform::Engine::Current().Service<platform::DataFolder>()) worlds = app::ListWorlds(*data);
    const app::MyApplication* application = app::MyApplication::HasLiveInstance() ? app::MyApplication::Instance() : nullptr;
    bool canContinue = application && !application->World().Levels().empty() && !application->SaveKey().empty();
    float footer = (canContinue ? kFooterWithPlay : kFooterWithout) + kModeButtonsHeight;
    GridLayout grid = LayoutGrid(worlds.size(), footer);
    GameObject* column = ui::MakeRect(scene, canvas, "Column",
                                      {.size = {platform::Screen::kReferenceWidth, kHeaderHeight + grid.height + footer}})
                             ->gameObject();

    ui::MakeLabel(scene, column, "Title", "dotpath", {.anchor = {0.5f, 0}, .size = {440, 124}, .offset = {0, 0}, .pivot = {0.5f, 0}},
                  ui::kTitleFont, colors::kText, TextAlign::Center, true);
    Localise(ui::MakeLabel(scene, column, "Subtitle", "", {.anchor = {0.5f, 0}, .size = {600, 44}, .offset = {0, 128}, .pivot = {0.5f, 0}},
                           ui::kSmallFont, colors::kTextDim),
             "home.subtitle", "One line through every dot");
    MakeWorldGrid(scene, column, worlds, grid);
    MakeModeButtons(scene, column, kHeaderHeight + grid.height);
    if (canContinue) MakePlayButton(scene, column, *application);
    MakeSoundToggle(scene, canvas);

    MakeExitPanel(scene, canvas, loader);

    // The white fade, over everything; it starts white and clears as the screen opens.
    loader->lightImage = ui::MakeFullScreenImage(scene, canvas, "Light", colors::kWhite, 100, false);
    control->AddComponent<LightFadeOff>()->loader = loader;
}

}  // namespace scenes
