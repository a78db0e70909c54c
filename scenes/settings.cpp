// "06_Settings", from the home screen's top row: sound effects and music, the colour theme,
// "drag back to undo" and "keep the path when the finger lifts", replaying the tutorial, and resetting the progress
// behind a confirmation. Every change is stored at once; a new theme rebuilds the screen in it.
#include <algorithm>
#include <string>
#include <vector>

#include "app/costanti.h"
#include "app/game_settings.h"
#include "app/popup_panel.h"
#include "app/world_selection.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/sprites.h"
#include "scenes/menu_screen.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

using platform::GameObject;
using platform::Scene;
using platform::TextAlign;
using platform::UIImage;
using platform::Vec2;
using TYPE = app::AudioController::TYPE;
namespace colors = ui::colors;

namespace {

// Portrait sizes, multiplied by k where they are used. On the narrowest reference screen, 720
// wide, a 656 row leaves a margin of 32 on either side.
constexpr float kWidth = 656;
constexpr float kRow = 116;
constexpr float kToggleRow = 128;  // a switch with a line of explanation under its caption
// Room for a caption and buttons below it: the caption takes 18 to 78 from the top, the 116 high
// buttons 92 to 208, and 22 stay free underneath. A change here moves the buttons, which hang from
// the bottom edge, but not the caption.
constexpr float kThemeRow = 230;
constexpr float kGap = 12;
// A 44 knob in a 56 high track leaves 6 above and below. The same 6 is written out in Show and
// MakeSwitch as the gap at the ends, so the numbers change together.
constexpr float kTrackW = 104, kTrackH = 56, kKnob = 44;

// The two images that make up one switch. It holds no on or off state of its own: that stays in
// GameSettings, and Show only paints it.
struct Switch {
    platform::Ref<UIImage> track;
    platform::Ref<UIImage> knob;
};

// Keeps the switches showing what is stored.
class SettingsScreen : public platform::Behaviour<SettingsScreen> {
public:
    // Empty until BuildSettings has made the rows. Show tests each reference, so a Refresh before
    // that does nothing to them.
    Switch effects, music, undo, keep;
    float scale = 1;                   // of the switches
    platform::Ref<GameObject> notice;  // "Progress reset", for a moment

    // MakeSwitch builds every switch in its off look, so this first Refresh is what brings the
    // stored values onto the screen.
    void Start() override { Refresh(); }
    // Reads all four settings back instead of being told which one changed. The rows' handlers
    // therefore store the new value first and call this afterwards; the other way round the switch
    // would show the old value.
    void Refresh() {
        Show(effects, app::GameSettings::SoundOn(TYPE::SOUNDS));
        Show(music, app::GameSettings::SoundOn(TYPE::MUSIC));
        Show(undo, app::GameSettings::DragBackUndoes());
        Show(keep, app::GameSettings::KeepsPathOnLift());
    }
    void ShowNotice() {
        if (!notice) return;
        // A second reset restarts the two seconds. Without this, resets at 0 s and 1.5 s would
        // have the first task hide the notice at 2 s, only half a second into the second showing.
        StopAllTasks();
        StartTask(Notice());
    }

private:
    // Paints one switch: the accent colours when on, the quiet ones when off. The colours are read
    // at each call, and come from the theme in use then.
    void Show(const Switch& s, bool on) const {
        if (s.track) s.track->color = on ? colors::kAccent : colors::kSecondary;
        // The knob is anchored to the track's left end, so its offset is the distance from there:
        // 6 when off, 104 - 44 - 6 = 54 when on, both times the scale. BuildSettings must set
        // `scale` to the k the switch was built with, or the knob stops short of the end or runs
        // past it.
        if (auto* rect = s.knob ? s.knob->gameObject()->GetComponent<platform::UIRect>() : nullptr)
            rect->offset = {(on ? kTrackW - kKnob - 6 : 6) * scale, 0};
        if (s.knob) s.knob->color = on ? colors::kAccentText : colors::kTextDim;
    }
    // Started only from ShowNotice, which has already checked that `notice` is set.
    platform::Task Notice() {
        notice->SetActive(true);
        co_await platform::WaitSeconds(2.0);
        notice->SetActive(false);
    }
};

// A row the whole of which is one button, with its caption on the left.
// Sizes are portrait sizes times k.
GameObject* MakeRow(Scene& scene, GameObject* column, const std::string& name, float y, float height,
                    const std::string& key, const std::string& english, std::function<void()> onClick, float k) {
    // Anchor and pivot are both the top centre of the column, so y is the distance from the
    // column's top to the row's top edge.
    UIImage* face =
        ui::MakePanel(scene, column, name,
                      {.anchor = {0.5f, 0}, .size = {kWidth * k, height * k}, .offset = {0, y * k}, .pivot = {0.5f, 0}},
                      colors::kPanel, 28 * k);
    GameObject* g = face->gameObject();
    // An empty onClick leaves the row without a Button of its own, as the theme row needs, whose
    // three choices are buttons themselves.
    if (onClick) g->AddComponent<platform::Button>()->onClick = std::move(onClick);
    // The caption runs from 32 to 32 + 466 = 498 in a 656 wide row. A switch begins at 656 - 32 -
    // 104 = 520, so a long translation has 22 to spare before it.
    Localise(ui::MakeLabel(
                 scene, g, "Caption", "",
                 {.anchor = {0, 0.5f}, .size = {(kWidth - 190) * k, 60 * k}, .offset = {32 * k, 0}, .pivot = {0, 0.5f}},
                 ui::kBodyFont * k, colors::kText, TextAlign::Left, true),
             key, english);
    return g;
}

// Hangs a switch at the row's right end in its off look. Both images are made with blocksTouches
// false, leaving the tap to the button that covers the whole row.
Switch MakeSwitch(Scene& scene, GameObject* row, float k) {
    Switch s;
    s.track = ui::MakePanel(
        scene, row, "Track",
        {.anchor = {1, 0.5f}, .size = {kTrackW * k, kTrackH * k}, .offset = {-32 * k, 0}, .pivot = {1, 0.5f}},
        colors::kSecondary, kTrackH * 0.5f * k, false);
    s.knob =
        ui::MakePanel(scene, s.track->gameObject(), "Knob",
                      {.anchor = {0, 0.5f}, .size = {kKnob * k, kKnob * k}, .offset = {6 * k, 0}, .pivot = {0, 0.5f}},
                      colors::kTextDim, kKnob * 0.5f * k, false);
    return s;
}

// Names each world by its size, so a width of 5 and a height of 7 give "5x7". The list is empty
// when there is no DataFolder service. It is called when the reset is confirmed, not when the
// screen is built, so it covers the worlds listed at that moment.
std::vector<std::string> WorldKeys() {
    std::vector<std::string> keys;
    if (auto* data = platform::Engine::Current().Service<platform::DataFolder>())
        for (const app::WorldFile& w : app::ListWorlds(*data))
            keys.push_back(std::to_string(w.width) + "x" + std::to_string(w.height));
    return keys;
}

// Builds the confirmation, which stays hidden until the panel's Show is called, as MakeModal
// leaves it inactive. Its two buttons sit 132 either side of the middle and are 240 wide, which
// leaves 24 between them and 48 to the card's edges.
GameObject* MakeResetPanel(Scene& scene, GameObject* canvas, SettingsScreen* screen, float k) {
    GameObject* modal = ui::MakeModal(scene, canvas, "ResetPanel", {600 * k, 470 * k}, 50);
    GameObject* card = ui::ModalCard(modal);
    auto* panel = modal->AddComponent<app::PopupPanel>();
    panel->SetSelf(modal);
    Localise(ui::MakeLabel(scene, card, "Title", "",
                           {.anchor = {0.5f, 0}, .size = {540 * k, 80 * k}, .offset = {0, 44 * k}, .pivot = {0.5f, 0}},
                           ui::kHeadingFont * 0.85f * k, colors::kText, TextAlign::Center, true),
             "settings.reset_title", "Reset all progress?");
    Localise(
        ui::MakeLabel(scene, card, "Body", "",
                      {.anchor = {0.5f, 0}, .size = {540 * k, 110 * k}, .offset = {0, 136 * k}, .pivot = {0.5f, 0}},
                      ui::kSmallFont * k, colors::kTextDim),
        "settings.reset_body", "Every world starts again at its<br>first level. Settings stay.");
    auto* reset = ui::MakeTextButton(
        scene, card, "ConfirmResetButton", "",
        {.anchor = {0.5f, 1}, .size = {240 * k, 116 * k}, .offset = {-132 * k, -44 * k}, .pivot = {0.5f, 1}},
        [panel, screen] {
            // The progress goes first and the notice comes last, after the panel is told to hide,
            // because the notice sits on the screen underneath the modal's dimming.
            app::GameSettings::ResetProgress(WorldKeys());
            platform::log::Info("Progress reset");
            panel->Hide();
            screen->ShowNotice();
        },
        colors::kDanger, colors::kDangerText, ui::kBodyFont * k);
    Localise(ui::ButtonLabel(reset), "settings.reset_confirm", "Reset");
    auto* cancel = ui::MakeTextButton(
        scene, card, "CancelResetButton", "",
        {.anchor = {0.5f, 1}, .size = {240 * k, 116 * k}, .offset = {132 * k, -44 * k}, .pivot = {0.5f, 1}},
        [panel] { panel->Hide(); }, colors::kSecondary, colors::kText, ui::kBodyFont * k);
    Localise(ui::ButtonLabel(cancel), "settings.reset_cancel", "Cancel");
    return modal;
}

}  // namespace

void BuildSettings(Scene& scene) {
    MenuScreen screen = BuildMenuScreen(scene, app::Costanti::MAIN_MENU_SCENE, "");
    // The title is made empty by BuildMenuScreen and then found by its object name, so that its
    // text can come from the string tables. Both results are used untested: the top bar must hold
    // a "Title" with a label and a rect.
    platform::GameObject* titleObject = ui::FindChild(screen.topBar, "Title");
    Localise(titleObject->GetComponent<platform::TextLabel>(), "settings.title", "Settings");
    titleObject->GetComponent<platform::UIRect>()->offset = {0, 0};  // no second line under it here
    // BuildMenuScreen has to have run by now, since the object is looked up by name and used
    // without a test.
    auto* settings = scene.Find("SceneControl")->AddComponent<SettingsScreen>();
    app::SceneLoader* loader = screen.loader;

    // Portrait: one column. Landscape: two columns side by side, everything larger, since the
    // reference pixels are smaller there.
    const bool wide = screen.scale > 1;
    // A fixed 1.5 rather than screen.scale, which serves here only to tell landscape from
    // portrait.
    const float k = wide ? 1.5f : 1.0f;
    settings->scale = k;
    // These two sums repeat the steps of y below: 486 for the left part and 586 for the right. A
    // row added or resized there has to be entered here too, or the column is centred by the wrong
    // height.
    constexpr float kLeftH = 2 * kRow + 2 * kGap + kThemeRow;  // sounds and theme
    // The two forgiving rules, the tutorial, reset, the notice.
    constexpr float kRightH = 2 * kToggleRow + kGap + 16 + 2 * kRow + kGap + 8 + 50;
    // Side by side the taller part counts, 586 * 1.5 = 879; stacked they make 486 + 12 + 586 =
    // 1084.
    const float columnH = (wide ? std::max(kLeftH, kRightH) : kLeftH + kGap + kRightH) * k;
    const float room = screen.size.y - screen.barHeight;
    // Centres the column in the room under the bar, but keeps the gap between 24 and 120. A room
    // of 1150 in portrait gives (1150 - 1084) / 2 = 33; a column taller than the room gives a
    // negative half and so starts at 24.
    const float top = screen.barHeight + std::max(24.0f, std::min(120.0f, (room - columnH) * 0.5f));
    const float columnGap = 48;
    GameObject* left = ui::MakeRect(scene, screen.canvas, "Column",
                                    {.anchor = {0.5f, 0},
                                     .size = {kWidth * k, columnH},
                                     .offset = {wide ? -(kWidth * k + columnGap) * 0.5f : 0, top},
                                     .pivot = {0.5f, 0}})
                           ->gameObject();
    // In landscape each column is 984 wide and its centre lies (984 + 48) / 2 = 516 from the
    // middle, which leaves the 48 between them. In portrait `right` is the same object as `left`,
    // so the code below fills one column without asking which case it is.
    GameObject* right = wide ? ui::MakeRect(scene, screen.canvas, "Column2",
                                            {.anchor = {0.5f, 0},
                                             .size = {kWidth * k, columnH},
                                             .offset = {(kWidth * k + columnGap) * 0.5f, top},
                                             .pivot = {0.5f, 0}})
                                   ->gameObject()
                             : left;
    float y = 0;  // portrait units down the column being filled
    settings->effects =
        MakeSwitch(scene,
                   MakeRow(
                       scene, left, "SoundEffectsToggle", y, kRow, "settings.sounds", "Sound effects",
                       [settings] {
                           app::GameSettings::SetSoundOn(TYPE::SOUNDS, !app::GameSettings::SoundOn(TYPE::SOUNDS));
                           settings->Refresh();
                       },
                       k),
                   k);
    y += kRow + kGap;
    settings->music =
        MakeSwitch(scene,
                   MakeRow(
                       scene, left, "MusicToggle", y, kRow, "settings.music", "Music",
                       [settings] {
                           app::GameSettings::SetSoundOn(TYPE::MUSIC, !app::GameSettings::SoundOn(TYPE::MUSIC));
                           settings->Refresh();
                       },
                       k),
                   k);
    y += kRow + kGap;

    // The theme: three choices side by side, the one in use marked.
    GameObject* themeRow = MakeRow(scene, left, "ThemeRow", y, kThemeRow, "settings.theme", "Colour theme", nullptr, k);
    // MakeRow centres the caption vertically; here it moves to the top left corner to make room
    // for the buttons.
    if (auto* rect = ui::FindChild(themeRow, "Caption")->GetComponent<platform::UIRect>()) {
        rect->anchor = {0, 0};
        rect->pivot = {0, 0};
        rect->offset = {32 * k, 18 * k};
    }
    struct Choice {
        const char* name;
        const char* key;
        const char* english;
    };
    // The position in this table is the number that SetTheme stores and ApplyTheme turns into a
    // Theme, so the order has to stay that of the enum.
    const Choice choices[ui::kThemeCount] = {{"Theme_Dark", "settings.theme_dark", "Dark"},
                                             {"Theme_Light", "settings.theme_light", "Light"},
                                             {"Theme_ColourBlind", "settings.theme_colourblind", "Colour-blind"}};
    const int current = int(ui::CurrentTheme());
    for (int i = 0; i < ui::kThemeCount; ++i) {
        const bool chosen = i == current;
        // The buttons start at 24, 230 and 436 and are 190 wide, so there is 16 between them and
        // the last one ends at 626 of 656. The third has the longest caption and gets a smaller
        // font to fit the same width.
        auto* b = ui::MakeTextButton(
            scene, themeRow, choices[i].name, "",
            {.anchor = {0, 1},
             .size = {190 * k, 116 * k},
             .offset = {(24 + float(i) * 206) * k, -22 * k},
             .pivot = {0, 1}},
            [i, chosen] {
                if (chosen) return;
                // Stored before the scene is loaded, because the theme is read from the settings
                // when the next screen is built. Colours are copied into the images and labels as
                // they are made, so only a rebuild changes them all.
                app::GameSettings::SetTheme(i);
                platform::Engine::Current().LoadScene(app::Costanti::SETTINGS_SCENE);
            },
            chosen ? colors::kAccent : colors::kSecondary, chosen ? colors::kAccentText : colors::kText,
            (i == 2 ? ui::kSmallFont * 0.85f : ui::kBodyFont * 0.9f) * k);
        Localise(ui::ButtonLabel(b), choices[i].key, choices[i].english);
    }
    // Landscape starts again at the top of the second column; portrait goes on below the theme
    // row, at 256 + 230 + 12 = 498.
    y = wide ? 0 : y + kThemeRow + kGap;

    // A switch with its caption and a line saying what it does.
    auto toggleRow = [&](const std::string& name, const char* key, const char* english, const char* hintKey,
                         const char* hint, std::function<void()> flip) {
        // y is captured by reference and read at each call, so it has to be moved on between two
        // calls of toggleRow. In the 128 high row the caption is centred at 64 - 22 = 42 and the
        // hint at 64 + 32 = 96.
        GameObject* row = MakeRow(
            scene, right, name, y, kToggleRow, key, english,
            [settings, flip = std::move(flip)] {
                flip();
                settings->Refresh();
            },
            k);
        if (auto* rect = ui::FindChild(row, "Caption")->GetComponent<platform::UIRect>())
            rect->offset = {32 * k, -22 * k};
        Localise(ui::MakeLabel(scene, row, "Hint", "",
                               {.anchor = {0, 0.5f},
                                .size = {(kWidth - 190) * k, 64 * k},
                                .offset = {32 * k, 32 * k},
                                .pivot = {0, 0.5f}},
                               ui::kSmallFont * 0.8f * k, colors::kTextDim, TextAlign::Left, false),
                 hintKey, hint);
        return MakeSwitch(scene, row, k);
    };
    settings->undo = toggleRow("UndoToggle", "settings.undo", "Drag back to undo", "settings.undo_hint",
                               "Moving back onto the previous dot<br>takes the last step off",
                               [] { app::GameSettings::SetDragBackUndoes(!app::GameSettings::DragBackUndoes()); });
    y += kToggleRow + kGap;
    settings->keep = toggleRow("KeepPathToggle", "settings.keep", "Keep the path", "settings.keep_hint",
                               "when the finger lifts: touch its end to<br>go on, a dot of it to cut back to there",
                               [] { app::GameSettings::SetKeepsPathOnLift(!app::GameSettings::KeepsPathOnLift()); });
    y += kToggleRow + 16;

    auto* tutorial = ui::MakeTextButton(
        scene, right, "ReplayTutorialButton", "",
        {.anchor = {0.5f, 0}, .size = {kWidth * k, kRow * k}, .offset = {0, y * k}, .pivot = {0.5f, 0}},
        [loader] {
            // The tutorial opens only if PrepareTutorial returns true; otherwise the tap leaves
            // the player on this screen.
            if (app::GameSettings::PrepareTutorial()) loader->LoadSceneAsync(app::Costanti::TUTORIAL_SCENE);
        },
        colors::kSecondary, colors::kText, ui::kBodyFont * k);
    Localise(ui::ButtonLabel(tutorial), "settings.tutorial", "Replay the tutorial");
    y += kRow + kGap;
    // Made before the button below, whose handler captures the pointer.
    GameObject* panel = MakeResetPanel(scene, screen.canvas, settings, k);
    auto* reset = ui::MakeTextButton(
        scene, right, "ResetProgressButton", "",
        {.anchor = {0.5f, 0}, .size = {kWidth * k, kRow * k}, .offset = {0, y * k}, .pivot = {0.5f, 0}},
        [panel] { panel->GetComponent<app::PopupPanel>()->Show(); }, colors::kPanel, colors::kDanger,
        ui::kBodyFont * k);
    Localise(ui::ButtonLabel(reset), "settings.reset", "Reset progress");
    y += kRow + 8;
    settings->notice =
        Localise(
            ui::MakeLabel(scene, right, "ResetNotice", "",
                          {.anchor = {0.5f, 0}, .size = {kWidth * k, 50 * k}, .offset = {0, y * k}, .pivot = {0.5f, 0}},
                          ui::kSmallFont * k, colors::kTextDim),
            "settings.reset_done", "Progress reset")
            ->gameObject();
    // Hides the whole object, not just its text; SettingsScreen's Notice task switches it on and
    // off again.
    settings->notice->SetActive(false);

    FinishMenuScreen(scene, screen);
}

}  // namespace scenes
