// "05_Levels": the levels of the application object's world as a grid of buttons, a page at a
// time: solved ones with a tick, the current one (where play goes on) in the accent colour, and
// locked ones beyond it. The grid takes as many columns as the screen's width allows.
#include <algorithm>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/costanti.h"
#include "app/my_application.h"
#include "app/world_progress.h"
#include "app/world_selection.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/sprites.h"
#include "platform/synth.h"
#include "scenes/menu_screen.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

using platform::GameObject;
using platform::Scene;
using platform::TextAlign;
using platform::UIImage;
using platform::Vec2;
using State = app::WorldProgress::State;
namespace colors = ui::colors;

namespace {

// Portrait sizes in reference units. The code below multiplies them by the screen's scale before
// use, so a cell is 116 wide at scale 1 and 185.6 at 1.6.
constexpr float kCell = 116;
constexpr float kGap = 22;
constexpr float kSide = 24;     // kept free left and right of the grid
constexpr float kFooter = 180;  // the page controls
// Caps the grid on very wide screens: at scale 1 ten columns span 10 * 116 + 9 * 22 = 1358 units.
constexpr int kMaxColumns = 10;

// Shows one page of the grid; the arrows and a sideways swipe turn the pages.
class LevelPages : public platform::Behaviour<LevelPages> {
public:
    // One object per page, in page order: Show uses a page's position here as its number.
    std::vector<platform::Ref<GameObject>> pages;
    platform::Ref<GameObject> previous;
    platform::Ref<GameObject> next;
    platform::Ref<platform::TextLabel> pageText;
    // Zero-based index of the page on show. Show clamps it, so it stays a valid index once there
    // are pages.
    int page = 0;

    // Listens for swipes only while enabled. The handler captures this, so OnDisable must drop the
    // subscription before the component goes away.
    void OnEnable() override {
        if (auto* touch = platform::Engine::Current().Service<platform::TouchInput>())
            token_ =
                touch->Subscribe(platform::TouchInput::Event::Swipe, [this](const platform::Finger& f) { OnSwipe(f); });
    }
    void OnDisable() override {
        // Disabling can happen with no engine current, as the null check allows for; there is then
        // nothing to unsubscribe from.
        platform::Engine* engine = platform::Engine::CurrentOrNull();
        if (auto* touch = engine ? engine->Service<platform::TouchInput>() : nullptr; touch && token_)
            touch->Unsubscribe(token_);
        // Zero stands for no subscription, so a repeated disable does not unsubscribe the same
        // token twice.
        token_ = 0;
    }
    // Callers may pass a page one step outside the range, as the arrows and swipes do; clamping
    // makes that a no-op at either end. The empty check comes first because clamp needs its upper
    // bound, here size - 1, not to be below zero.
    void Show(int p) {
        if (pages.empty()) return;
        page = std::clamp(p, 0, int(pages.size()) - 1);
        for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetActive(int(i) == page);
        // Each arrow disappears where it has nowhere to go. With a single page both are hidden and
        // the page text is blank.
        if (previous) previous->SetActive(page > 0);
        if (next) next->SetActive(page + 1 < int(pages.size()));
        if (pageText)
            pageText->text = pages.size() > 1 ? std::to_string(page + 1) + " / " + std::to_string(pages.size()) : "";
    }

private:
    // A swipe of (-90, 30) turns to the next page because 90 > 2 * 30; one of (-50, 30) is too
    // steep and is ignored.
    void OnSwipe(const platform::Finger& f) {
        Vec2 d = f.SwipeScreenDelta();
        // Mostly sideways: a finger moving left brings the next page.
        if (std::abs(d.x) > 2 * std::abs(d.y)) Show(page + (d.x < 0 ? 1 : -1));
    }
    int token_ = 0;
};

// A level's button, `k` times its portrait size.
void MakeLevelButton(Scene& scene, GameObject* page, app::LevelSelect* select, int index, State state, Vec2 at,
                     float k) {
    const float cell = kCell * k;
    const bool locked = state == State::Locked, current = state == State::Current;
    UIImage* face = ui::MakePanel(scene, page, "Level_" + std::to_string(index + 1),
                                  {.anchor = {0, 0}, .size = {cell, cell}, .offset = at, .pivot = {0, 0}},
                                  current  ? colors::kAccent
                                  : locked ? colors::kPanel
                                           : colors::kSecondary,
                                  26 * k);
    GameObject* g = face->gameObject();
    // Set before the locked branch returns, so a tap on a locked level reaches Choose as well.
    g->AddComponent<platform::Button>()->onClick = [select, index] { select->Choose(index); };
    const std::string number = std::to_string(index + 1);
    // A locked button has its number small in the top left corner and the lock near the middle. It
    // returns early, so the code below deals only with open levels.
    if (locked) {
        ui::MakeLabel(scene, g, "Number", number,
                      {.anchor = {0, 0}, .size = {60 * k, 34 * k}, .offset = {12 * k, 8 * k}, .pivot = {0, 0}},
                      ui::kSmallFont * 0.8f * k, colors::kTextDim, TextAlign::Left, false);
        ui::MakePanel(scene, g, "Lock", {.size = {46 * k, 46 * k}, .offset = {0, 8 * k}}, colors::kTextDim, 0, false)
            ->sprite = platform::sprites::kIconLock;
        return;
    }
    // Numbers of three digits or more, from level 100 on, use the smaller body font to fit the
    // cell. The negative y offset lifts the number to make room for the icon at the bottom.
    ui::MakeLabel(scene, g, "Number", number, {.size = {cell, 60 * k}, .offset = {0, (current ? -8 : -6) * k}},
                  (number.size() > 2 ? ui::kBodyFont : ui::kHeadingFont * 0.8f) * k,
                  current ? colors::kAccentText : colors::kText, TextAlign::Center, true);
    // State is already known not to be Locked here, so whatever is not Current gets the tick.
    if (current)
        ui::MakePanel(scene, g, "Play",
                      {.anchor = {0.5f, 1}, .size = {30 * k, 30 * k}, .offset = {0, -8 * k}, .pivot = {0.5f, 1}},
                      colors::kAccentText, 0, false)
            ->sprite = platform::sprites::kIconPlay;
    else
        ui::MakePanel(scene, g, "Tick",
                      {.anchor = {0.5f, 1}, .size = {32 * k, 32 * k}, .offset = {0, -6 * k}, .pivot = {0.5f, 1}},
                      colors::kDotSelected, 0, false)
            ->sprite = platform::sprites::kIconCheck;
}

}  // namespace

// Fills the frame that BuildMenuScreen makes: first the level queries, then the grid measured from
// the frame's size, then the page controls and the locked notice. FinishMenuScreen must come last.
void BuildLevelSelect(Scene& scene) {
    // Without a live application object the title stays empty rather than Instance being asked for
    // one.
    app::MyApplication* application = app::MyApplication::HasLiveInstance() ? app::MyApplication::Instance() : nullptr;
    std::string title;
    if (application && !application->World().Levels().empty()) {
        const model::Level& first = application->World().Levels().front();
        // The title is the size of the world's first level, such as 5 × 5. The escapes are the
        // UTF-8 bytes of the multiplication sign, and the space after them ends the second escape.
        title = std::to_string(first.Width()) + " \xc3\x97 " + std::to_string(first.Height());
    }
    MenuScreen screen = BuildMenuScreen(scene, app::Costanti::MAIN_MENU_SCENE, title);

    // BuildMenuScreen creates this object. The result is used unchecked, so the name here must
    // match the one given there.
    GameObject* control = scene.Find("SceneControl");
    auto* select = control->AddComponent<app::LevelSelect>();
    // Comes before the counts and states are read below; keep it ahead of them.
    select->Refresh();
    const int total = select->TotalLevels();

    const std::string solvedWord = platform::Localisation::Current().Get("levels.solved", "solved");
    const float k = screen.scale;
    ui::MakeLabel(scene, screen.topBar, "Solved",
                  std::to_string(select->SolvedCount()) + " / " + std::to_string(total) + " " + solvedWord,
                  {.anchor = {0.5f, 0.5f}, .size = {440 * k, 40 * k}, .offset = {0, 40 * k}}, ui::kSmallFont * k,
                  colors::kTextDim, TextAlign::Center, false);

    // As many columns and rows as fit; a page is one screenful.
    const float cell = kCell * k, gap = kGap * k, gridTop = screen.barHeight + 40 * k, footer = kFooter * k;
    const float width = screen.size.x - 2 * kSide * k, height = screen.size.y - gridTop - footer;
    // n columns need n cells but only n - 1 gaps, so one gap is added to the width before
    // dividing. At scale 1 a width of 672 gives 694 / 138, so 5 columns, which cover 668. The
    // lower bound of 1, here and for rows, also keeps perPage from being zero.
    const int columns = std::clamp(int((width + gap) / (cell + gap)), 1, kMaxColumns);
    const int rows = std::max(1, int((height + gap) / (cell + gap)));
    const int perPage = columns * rows;
    // Rounds up: 41 levels at 20 a page give 60 / 20 = 3 pages. With no levels there is still one
    // empty page, so Show has something to work on.
    const int pageCount = std::max(1, (total + perPage - 1) / perPage);
    const float gridW = float(columns) * cell + float(columns - 1) * gap;
    const float gridH = float(rows) * cell + float(rows - 1) * gap;

    // Centred in the height between the top bar and the page controls. The max keeps the grid from
    // sliding up under the bar when the single forced row is taller than that space.
    GameObject* grid = ui::MakeRect(scene, screen.canvas, "Grid",
                                    {.anchor = {0.5f, 0},
                                     .size = {gridW, gridH},
                                     .offset = {0, gridTop + std::max(0.0f, (height - gridH) * 0.5f)},
                                     .pivot = {0.5f, 0}})
                           ->gameObject();
    // Sits on the control object, not on a page, so hiding pages does not switch off its swipes.
    auto* pages = control->AddComponent<LevelPages>();
    for (int p = 0; p < pageCount; ++p) {
        GameObject* page =
            ui::MakeRect(scene, grid, "Page_" + std::to_string(p + 1), {.size = {ui::kFill, ui::kFill}})->gameObject();
        pages->pages.emplace_back(page);
        for (int n = 0; n < perPage && p * perPage + n < total; ++n) {
            // With 20 a page and 5 columns, p = 1 and n = 7 give level index 27, in column 2 of
            // row 1, on a button named Level_28.
            const int i = p * perPage + n;
            // The last page keeps the grid's columns: a short row starts at the left.
            Vec2 at{float(n % columns) * (cell + gap), float(n / columns) * (cell + gap)};
            MakeLevelButton(scene, page, select, i, State(select->StateOf(i)), at, k);
        }
    }
    if (total == 0)
        Localise(ui::MakeLabel(scene, grid, "NoLevels", "", {.size = {gridW, 80}}, ui::kBodyFont, colors::kTextDim),
                 "levels.none", "No levels to show");

    // The page controls along the foot.
    GameObject* foot = ui::MakeRect(scene, screen.canvas, "PageControls",
                                    {.anchor = {0.5f, 1},
                                     .size = {std::min(gridW, 560.0f * k), 120 * k},
                                     .offset = {0, -40 * k},
                                     .pivot = {0.5f, 1}})
                           ->gameObject();
    // The arrows and the page text must be assigned before the Show call at the end, which sets
    // their first state.
    pages->previous = ui::MakeIconButton(scene, foot, "PreviousPage", platform::sprites::kIconBack,
                                         {.anchor = {0, 0.5f}, .size = {112 * k, 112 * k}, .pivot = {0, 0.5f}},
                                         [pages] { pages->Show(pages->page - 1); })
                          ->gameObject();
    pages->next = ui::MakeIconButton(scene, foot, "NextPage", platform::sprites::kIconForward,
                                     {.anchor = {1, 0.5f}, .size = {112 * k, 112 * k}, .pivot = {1, 0.5f}},
                                     [pages] { pages->Show(pages->page + 1); })
                      ->gameObject();
    pages->pageText = ui::MakeLabel(scene, foot, "PageText", "", {.size = {200 * k, 60 * k}}, ui::kBodyFont * k,
                                    colors::kTextDim, TextAlign::Center, true);
    // A tap on a locked level says what opens it, for a moment in the solved count's place under
    // the title, with the refusal tone.
    UIImage* pill =
        ui::MakePanel(scene, screen.topBar, "LockedNotice",
                      {.anchor = {0.5f, 0.5f}, .size = {460 * k, 52 * k}, .offset = {0, 40 * k}, .layer = 20},
                      colors::kPanelEdge, 26 * k, false);
    // The notice takes the same offset as the solved count and a higher layer than the bar, so it
    // covers the count while visible.
    select->lockedNotice = ui::MakeLabel(scene, pill->gameObject(), "Text", "", {.size = {440 * k, 44 * k}},
                                         ui::kSmallFont * k, colors::kText, TextAlign::Center, true);
    select->lockedPanel = pill->gameObject();
    // Starts hidden; the select component holds the panel and its label.
    pill->gameObject()->SetActive(false);
    // Typed as SOUNDS, whereas the menu's background music is typed as MUSIC.
    GameObject* sound = scene.CreateObject("RefusalSound");
    auto* refusal = sound->AddComponent<platform::AudioSource>();
    refusal->clip = platform::MakeRefusalTone();
    refusal->volume = 0.6f;
    sound->AddComponent<app::AudioController>()->SetType(app::AudioController::TYPE::SOUNDS);
    select->refusalSound = refusal;

    // Open on the page of the level where play goes on.
    pages->Show(std::min(select->FirstUnsolved(), std::max(0, total - 1)) / perPage);

    // Comes after the rest of the content because it lays the full-screen light image over the
    // canvas and sets up the opening fade.
    FinishMenuScreen(scene, screen);
}

}  // namespace scenes
