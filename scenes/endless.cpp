// Endless and daily play: "03_Endless" chooses a size and a difficulty, "03a_EndlessGame" plays
// board after board of them, "04_Daily" plays today's board. The two board scenes are the game's
// board scene with the endless shell in place of the world's.
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/back_key_controller.h"
#include "app/costanti.h"
#include "app/endless.h"
#include "app/my_application.h"
#include "app/popup_panel.h"
#include "app/scene_loader.h"
#include "platform/encrypted_settings.h"
#include "platform/localisation.h"
#include "platform/sprites.h"
#include "platform/synth.h"
#include "play/board_camera.h"
#include "play/maze_manager.h"
#include "scenes/board_scene.h"
#include "scenes/endless_scenes.h"
#include "scenes/menu_screen.h"
#include "scenes/scenes.h"
#include "scenes/screen_turn.h"
#include "scenes/ui_kit.h"

namespace scenes {

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::TextAlign;
using platform::TextLabel;
using platform::UIImage;
namespace colors = ui::colors;

namespace {

constexpr float kTitleRoom = 52;       // below the top bar: what is being played
constexpr float kLandscapeSide = 420;  // the board scene's side columns on a landscape screen

// Looks the text up at the moment of the call and returns a plain string, for the places that join
// it with counts or other text. A label showing a single key goes through Localise instead.
std::string Tr(const char* key, const char* english) { return platform::Localisation::Current().Get(key, english); }

// A side of 7 gives "7 × 7"; the two bytes are the UTF-8 form of the multiplication sign. The
// space right after them also ends the hex escape, which would otherwise swallow a following digit
// or a letter from a to f.
std::string SizeText(int side) { return std::to_string(side) + " \xc3\x97 " + std::to_string(side); }

// Null when no application is running. Callers test for that and go on with defaults, so the menu
// can be built and used without stored settings.
platform::EncryptedSettings* Store() {
    return app::MyApplication::HasLiveInstance() ? app::MyApplication::Store() : nullptr;
}

// The chooser: one size and one difficulty lit at a time; Play stores the choice and opens the
// board scene, which reads it back.
class EndlessMenu : public platform::Behaviour<EndlessMenu> {
public:
    // One entry per size button, added by BuildEndlessMenu. `side` has to be the number the button
    // hands to ChooseSize, because Refresh compares it with the choice to find the button to
    // light.
    struct SizeButton {
        int side = 0;
        platform::Ref<UIImage> face;
        platform::Ref<TextLabel> label;
        // The line of counts under the size; blank while both counts are zero.
        platform::Ref<TextLabel> solved;
    };
    // Refresh uses these references without testing them, so BuildEndlessMenu must have filled
    // them all before Start or a button press runs it.
    std::vector<SizeButton> sizes;
    platform::Ref<UIImage> easy, hard;
    platform::Ref<TextLabel> easyLabel, hardLabel, easyDetail, hardDetail;
    platform::Ref<TextLabel> note;  // why hard is not offered at the size chosen
    // Kept square by ChooseSize. Each method that changes it leaves either an offered recipe or
    // the easy difficulty, so Play can store it without testing again.
    app::BoardRecipe choice;

    // With no store the default recipe stands. The test for an offered recipe runs in both cases,
    // since a stored pair is not taken on faith.
    void Start() override {
        if (platform::EncryptedSettings* store = Store()) choice = app::StoredEndlessChoice(*store);
        if (!app::Offered(choice)) choice.difficulty = app::Difficulty::Easy;
        Refresh();
    }
    // The difficulty survives a change of size where it can. Going from hard to a size without
    // hard switches to easy, and going back to the larger size leaves it at easy, as the earlier
    // difficulty is not remembered.
    void ChooseSize(int side) {
        choice.width = choice.height = side;
        if (!app::Offered(choice)) choice.difficulty = app::Difficulty::Easy;
        Refresh();
    }
    // Tries the difficulty on a copy, so a press on hard where it is not offered leaves the
    // current choice as it was. This is what makes the dimmed button do nothing, as its click
    // handler stays attached.
    void ChooseDifficulty(app::Difficulty d) {
        app::BoardRecipe wanted = choice;
        wanted.difficulty = d;
        if (app::Offered(wanted)) choice = wanted;
        Refresh();
    }
    // The choice must be stored before the load is asked for, because the store is the only way it
    // reaches the board scene. Without a store the scene is still loaded.
    void Play() {
        if (platform::EncryptedSettings* store = Store()) app::StoreEndlessChoice(*store, choice);
        if (app::SceneLoader* loader = app::SceneLoader::Find()) loader->LoadSceneAsync(kEndlessGameScene);
    }
    // Repaints every button from `choice` and the stored counts and keeps nothing between calls,
    // so whatever changes `choice` must call it afterwards.
    void Refresh() {
        platform::EncryptedSettings* store = Store();
        for (SizeButton& b : sizes) {
            // Boards here are square, so the width alone identifies the size.
            const bool on = b.side == choice.width;
            b.face->color = on ? colors::kAccent : colors::kPanel;
            b.label->color = on ? colors::kAccentText : colors::kText;
            // The counts are kept per size and difficulty. Using the chosen difficulty for every
            // button means that a switch between easy and hard changes the line under all sizes,
            // not just the lit one.
            const app::BoardRecipe recipe{b.side, b.side, choice.difficulty};
            const int n = store ? store->GetInt(app::EndlessSolvedKey(recipe)) : 0;
            const int helped = store ? store->GetInt(app::EndlessHelpedKey(recipe)) : 0;
            std::string text = n > 0 ? std::to_string(n) + " " + Tr("endless.solved", "solved") : "";
            // The dot is a separator only when a solved count stands before it: 3 and 1 give "3
            // solved · 1 helped", while 0 and 2 give just "2 helped".
            if (helped > 0)
                text +=
                    (text.empty() ? "" : " \xc2\xb7 ") + std::to_string(helped) + " " + Tr("endless.helped", "helped");
            b.solved->text = text;
            b.solved->color = on ? colors::kAccentText.WithAlpha(0.75f) : colors::kTextDim;
        }
        const bool isHard = choice.difficulty == app::Difficulty::Hard;
        easy->color = isHard ? colors::kPanel : colors::kAccent;
        hard->color = isHard ? colors::kAccent : colors::kPanel;
        easyLabel->color = isHard ? colors::kText : colors::kAccentText;
        hardLabel->color = isHard ? colors::kAccentText : colors::kText;
        easyDetail->color = isHard ? colors::kTextDim : colors::kAccentText.WithAlpha(0.75f);
        hardDetail->color = isHard ? colors::kAccentText.WithAlpha(0.75f) : colors::kTextDim;
        // Hard boards need a what-if, and the smallest size has a single such board with one way through.
        const bool hardOffered = app::Offered({choice.width, choice.height, app::Difficulty::Hard});
        // Has to come after the colours above, which it overrides. Hard cannot be the current
        // choice here, because the choosing methods have already fallen back to easy, so only the
        // unlit look is replaced.
        if (!hardOffered) {
            hard->color = colors::kPanel.WithAlpha(0.4f);
            hardLabel->color = colors::kTextDim;
            hardDetail->color = colors::kTextDim.WithAlpha(0.5f);
        }
        note->text = hardOffered ? ""
                                 : SizeText(choice.width) + ": " +
                                       Tr("endless.hard.none",
                                          "too small for hard: of its boards with one way "
                                          "through, a single one needs a what-if");
    }
};

// A two-line choice: the caption and, smaller, what it means.
UIImage* MakeChoice(Scene& scene, GameObject* parent, const std::string& name, const ui::Place& place,
                    const std::string& caption, const std::string& detail, std::function<void()> onClick,
                    TextLabel** captionOut, TextLabel** detailOut, float captionFont = ui::kBodyFont) {
    // Both labels take their width from `place`, so it needs a real width: a button 152 wide gets
    // a caption of 140 and a detail line of 132. Both out pointers are written without a test and
    // must not be null.
    UIImage* face = ui::MakePanel(scene, parent, name, place, colors::kPanel, 30);
    face->gameObject()->AddComponent<platform::Button>()->onClick = std::move(onClick);
    *captionOut = ui::MakeLabel(scene, face->gameObject(), "Label", caption,
                                {.anchor = {0.5f, 0.5f}, .size = {place.size.x - 12, 56}, .offset = {0, -16}},
                                captionFont, colors::kText, TextAlign::Center, true);
    *detailOut = ui::MakeLabel(scene, face->gameObject(), "Note", detail,
                               {.anchor = {0.5f, 0.5f}, .size = {place.size.x - 20, 36}, .offset = {0, 30}},
                               ui::kSmallFont * 0.8f, colors::kTextDim);
    return face;
}

// The daily board says what showing the solution costs before it shows it: a board solved after
// that does not count for the streak. Once shown, the help shows it again without asking.
void MakeDailyHelpQuestion(Scene& scene, GameObject* canvas, app::EndlessPlay* play, play::MazeManager* maze) {
    // The button is looked up by name among the objects BuildBoardScene has made, so this must run
    // after it. A scene without that button gets no panel at all.
    GameObject* help = scene.Find("HelpButton");
    if (!help) return;
    GameObject* modal = ui::MakeModal(scene, canvas, "DailyHelpPanel", {600, 470}, 50);
    GameObject* card = ui::ModalCard(modal);
    ui::OnLandscape(card, std::nullopt, 1.6f);
    auto* panel = modal->AddComponent<app::PopupPanel>();
    panel->SetSelf(modal);
    panel->content = card->GetComponent<platform::UIRect>();
    Localise(ui::MakeLabel(scene, card, "Title", "",
                           {.anchor = {0.5f, 0}, .size = {540, 80}, .offset = {0, 44}, .pivot = {0.5f, 0}},
                           ui::kHeadingFont * 0.85f, colors::kText, TextAlign::Center, true),
             "daily.help_title", "Show the solution?");
    Localise(ui::MakeLabel(scene, card, "Body", "",
                           {.anchor = {0.5f, 0}, .size = {540, 110}, .offset = {0, 136}, .pivot = {0.5f, 0}},
                           ui::kSmallFont, colors::kTextDim),
             "daily.help_body", "Today's board will then not count<br>for your streak.");
    // The two buttons are 240 wide with their centres 132 to either side of the middle, which
    // leaves 12 on each side, a gap of 24 between them.
    auto* show = ui::MakeTextButton(
        scene, card, "ConfirmHelpButton", "",
        {.anchor = {0.5f, 1}, .size = {240, 116}, .offset = {-132, -44}, .pivot = {0.5f, 1}},
        [panel, maze] {
            panel->Hide();
            maze->ShowHelp();
        },
        colors::kAccent, colors::kAccentText);
    Localise(ui::ButtonLabel(show), "daily.help_show", "Show");
    auto* cancel = ui::MakeTextButton(
        scene, card, "CancelHelpButton", "",
        {.anchor = {0.5f, 1}, .size = {240, 116}, .offset = {132, -44}, .pivot = {0.5f, 1}}, [panel] { panel->Hide(); },
        colors::kSecondary, colors::kText);
    Localise(ui::ButtonLabel(cancel), "daily.help_cancel", "Cancel");
    // Replaces the handler the button had. Both states are asked at each press, not when the scene
    // is built, so one handler serves before and after the solution has been shown.
    help->GetComponent<platform::Button>()->onClick = [play, maze, panel] {
        if (play->SolutionShown() || play->Waiting())
            maze->ShowHelp();
        else
            panel->Show();
    };
}

// The endless and daily board scenes: the board waits, hidden, for its first board.
app::EndlessPlay* BuildModeBoard(Scene& scene, app::EndlessPlay::Mode mode, const char* previous) {
    // The shell component has to exist before the board scene is built, since BuildBoardScene
    // takes it as the shell the board talks to. Its pointers to the maze, camera and board can
    // only be filled once that call returns.
    auto* play = scene.CreateObject("Shell")->AddComponent<app::EndlessPlay>();
    play->mode = mode;
    BoardScene b = BuildBoardScene(scene, false, play);
    // Where going back leads: the chooser for endless play, the main menu for daily play.
    b.loader->previousScene = previous;
    b.board->SetActive(false);
    // Added to the room already set for the top bar, not in place of it, so the title line gets
    // its own strip above the board.
    b.framing->topPx += kTitleRoom;
    play->maze = b.maze;
    play->framing = b.framing;
    play->board = b.board;

    // Below the top bar; on a landscape screen in the left-hand column, above the level number
    // and the caption, clear of the board. Over the bars, which are behind it there.
    play->title = ui::MakeLabel(scene, b.canvas, "ModeTitle", "",
                                {.anchor = {0.5f, 0},
                                 .size = {680, 44},
                                 .offset = {0, ui::kTopBarHeight + 10},
                                 .pivot = {0.5f, 0},
                                 .layer = 12},
                                ui::kSmallFont, colors::kTextDim, TextAlign::Center, true);
    // In landscape the title is 420 - 20 = 400 wide and set at 210, half the side column's width.
    ui::OnLandscape(
        play->title->gameObject(),
        ui::Place{.anchor = {0, 0.5f}, .size = {kLandscapeSide - 20, 90}, .offset = {kLandscapeSide / 2, -210}}, 1.1f);
    // Daily play has one board: no "level n / total" caption; the title says what is played.
    if (mode == app::EndlessPlay::Mode::Daily && b.maze->caption) {
        // Hiding the label is not enough on its own: clearing the pointer as well leaves the maze
        // no handle through which to write to it or show it again.
        b.maze->caption->gameObject()->SetActive(false);
        b.maze->caption = nullptr;
    }
    if (mode == app::EndlessPlay::Mode::Daily) {
        MakeDailyHelpQuestion(scene, b.canvas, play, b.maze);
        // The day and its month, "31 Dec", as on a calendar leaf: the month takes the slash's room.
        if (b.maze->totalLevelText) {
            GameObject* total = b.maze->totalLevelText->gameObject();
            constexpr float kSlashRoom = 34;
            // Each animation state carries an offset of its own, so the states are moved by the
            // same 34 as the label. Moving only one of the two would let the text jump between the
            // old and the new position.
            if (auto* rect = total->GetComponent<platform::UIRect>()) rect->offset.x -= kSlashRoom;
            if (auto* anim = total->GetComponent<platform::Animator>())
                for (auto& [name, state] : anim->states) state.offset.x -= kSlashRoom;
        }
    }
    // Built complete and then switched off. The shell gets the panel's object through `making`, so
    // it can show it while a board is being made.
    UIImage* making = ui::MakePanel(scene, b.canvas, "Making", {.anchor = {0.5f, 0.5f}, .size = {480, 120}, .layer = 4},
                                    colors::kBar, 40, false);
    Localise(ui::MakeLabel(scene, making->gameObject(), "Label", "", {.size = {ui::kFill, ui::kFill}}, ui::kBodyFont,
                           colors::kText, TextAlign::Center, true),
             "endless.making", "Making a board\xe2\x80\xa6");
    making->gameObject()->SetActive(false);
    play->making = making->gameObject();
    return play;
}

}  // namespace

// The order matters here: the loader and the menu component come first because the button handlers
// capture them, and the menu's references are filled in as the widgets are made.
void BuildEndlessMenu(Scene& scene) {
    ui::MakeCamera(scene);
    AddBackdropAndMusic(scene, platform::sprites::kBg1);

    GameObject* canvas = ui::MakeCanvasRoot(scene, "Canvas", 0);
    GameObject* control = scene.CreateObject("SceneControl", canvas);
    // The back button and the back key controller share this loader, so setting its previous scene
    // once serves both.
    auto* loader = control->AddComponent<app::SceneLoader>();
    loader->previousScene = app::Costanti::MAIN_MENU_SCENE;
    control->AddComponent<app::BackKeyController>()->sceneLoader = loader;
    auto* menu = control->AddComponent<EndlessMenu>();

    GameObject* back = ui::MakeIconButton(scene, canvas, "BackButton", platform::sprites::kIconBack,
                                          {.anchor = {0, 0}, .size = {104, 104}, .offset = {28, 32}, .pivot = {0, 0}},
                                          [loader] { loader->LoadPreviousScene(); })
                           ->gameObject();
    // A landscape screen's reference pixels are small: the sizes on the left, the difficulty and
    // Play on the right, all of it larger (132 reference pixels become 74 pixels at 800 x 480).
    constexpr float kWide = 1.5f, kBackWide = 1.72f;
    // Size and offset are multiplied by the same factor, so the distance to the corner grows with
    // the button: 104 becomes about 179 and 28 becomes about 48.
    ui::OnLandscape(back,
                    ui::Place{.anchor = {0, 0},
                              .size = {104 * kBackWide, 104 * kBackWide},
                              .offset = {28 * kBackWide, 32 * kBackWide},
                              .pivot = {0, 0}},
                    kBackWide);
    constexpr float kWidth = 656, kPaneGap = 48;
    // Read once, and every position below follows from it, so the layout fits only the orientation
    // it was built in. The component added at the end is told which one that was.
    const bool wide = ui::IsLandscape();
    // Where the difficulty and Play go in landscape: beside the sizes, at their height.
    const float dx = wide ? kWidth + kPaneGap : 0, dy = wide ? -372 : 0;
    // The landscape column holds two panes of 656 and a gap of 48, 1360 in all. Its height of 608
    // is where Play ends: 850 - 372 + 130. In portrait Play ends at 980, inside the 1040.
    GameObject* column = ui::MakeRect(scene, canvas, "Column",
                                      {.size = {wide ? 2 * kWidth + kPaneGap : kWidth, wide ? 608.0f : 1040.0f}})
                             ->gameObject();
    if (wide) ui::OnLandscape(column, std::nullopt, kWide);
    Localise(ui::MakeLabel(scene, column, "Title", "", {.anchor = {0.5f, 0}, .size = {kWidth, 110}, .pivot = {0.5f, 0}},
                           ui::kTitleFont * 0.8f, colors::kText, TextAlign::Center, true),
             "endless.title", "Endless");
    Localise(ui::MakeLabel(scene, column, "Subtitle", "",
                           {.anchor = {0.5f, 0}, .size = {kWidth, 44}, .offset = {0, 112}, .pivot = {0.5f, 0}},
                           ui::kSmallFont, colors::kTextDim),
             "endless.subtitle", "Board after board, made for you");

    // Sizes: four to a row.
    Localise(ui::MakeLabel(scene, column, "SizeCaption", "",
                           {.anchor = {0, 0}, .size = {kWidth, 44}, .offset = {6, 200}, .pivot = {0, 0}},
                           ui::kSmallFont, colors::kTextDim, TextAlign::Left, true),
             "endless.size", "Board size");
    // Four buttons and three gaps fill the row exactly: (656 - 48) / 4 = 152, and 4 * 152 + 3 * 16
    // = 656.
    constexpr float kGap = 16, kSizeW = (kWidth - 3 * kGap) / 4, kSizeH = 132;
    for (int side = app::kEndlessMinSide; side <= app::kEndlessMaxSide; ++side) {
        // The fifth size has i = 4, so row 1, column 0. Three buttons and two gaps take 488 of the
        // 656, and half of the 168 left over is 84, which is (152 + 16) / 2. The shift fits a
        // range of exactly seven sizes; with another range it has to change too.
        const int i = side - app::kEndlessMinSide, r = i / 4, c = i % 4;
        // The last row's three sit in the middle.
        const float rowStart = r == 1 ? (kSizeW + kGap) * 0.5f : 0;
        TextLabel *label = nullptr, *solved = nullptr;
        // The handler captures `side` by value, so each button keeps its own number after the loop
        // has moved on. The detail line starts empty and becomes the solved line that Refresh
        // fills. Sizes from 10 up have longer captions and get the smaller font.
        UIImage* face = MakeChoice(
            scene, column, "Size_" + std::to_string(side),
            {.anchor = {0, 0},
             .size = {kSizeW, kSizeH},
             .offset = {rowStart + float(c) * (kSizeW + kGap), 252 + float(r) * (kSizeH + kGap)},
             .pivot = {0, 0}},
            SizeText(side), "", [menu, side] { menu->ChooseSize(side); }, &label, &solved, side < 10 ? 36.f : 30.f);
        menu->sizes.push_back(
            {side, platform::Ref<UIImage>(face), platform::Ref<TextLabel>(label), platform::Ref<TextLabel>(solved)});
    }

    // In landscape dy = -372 lifts this caption from 572 to 200, level with the size caption, and
    // the buttons below it from 624 to 252, level with the first row of sizes. A change to either
    // pane's heights must keep the two in step.
    Localise(ui::MakeLabel(scene, column, "DifficultyCaption", "",
                           {.anchor = {0, 0}, .size = {kWidth, 44}, .offset = {dx + 6, dy + 572}, .pivot = {0, 0}},
                           ui::kSmallFont, colors::kTextDim, TextAlign::Left, true),
             "endless.difficulty", "Difficulty");
    constexpr float kHalf = (kWidth - kGap) / 2;
    // Both difficulty buttons report their labels through these two variables, so the easy pair
    // must be copied into the menu before the second MakeChoice call overwrites them.
    TextLabel *detail = nullptr, *label = nullptr;
    menu->easy = MakeChoice(
        scene, column, "Easy", {.anchor = {0, 0}, .size = {kHalf, 150}, .offset = {dx, dy + 624}, .pivot = {0, 0}},
        Tr("endless.easy", "Easy"),
        app::GradeText(solver::kGradeDeduction) + "<br>" + Tr("endless.easy.detail", "up to 3 ways through"),
        [menu] { menu->ChooseDifficulty(app::Difficulty::Easy); }, &label, &detail);
    menu->easyLabel = label;
    menu->easyDetail = detail;
    menu->hard = MakeChoice(
        scene, column, "Hard",
        {.anchor = {0, 0}, .size = {kHalf, 150}, .offset = {dx + kHalf + kGap, dy + 624}, .pivot = {0, 0}},
        Tr("endless.hard", "Hard"),
        app::GradeText(solver::kGradeWhatIf) + ", " + app::GradeText(solver::kGradeNested) + "<br>" +
            Tr("endless.hard.detail", "one way, fewest walls"),
        [menu] { menu->ChooseDifficulty(app::Difficulty::Hard); }, &label, &detail);
    menu->hardLabel = label;
    menu->hardDetail = detail;
    // Fits between its neighbours: the difficulty buttons end at 624 + 150 = 774, the note runs
    // from 780 to 844, and Play starts at 850.
    menu->note = ui::MakeLabel(scene, column, "DifficultyNote", "",
                               {.anchor = {0, 0}, .size = {kWidth, 64}, .offset = {dx, dy + 780}, .pivot = {0, 0}},
                               ui::kSmallFont * 0.8f, colors::kTextDim, TextAlign::Center, true);

    // Centred in its pane by the offset: (656 - 480) / 2 = 88 on either side.
    auto* play = ui::MakeTextButton(
        scene, column, "PlayButton", "",
        {.anchor = {0, 0}, .size = {480, 130}, .offset = {dx + (kWidth - 480) / 2, dy + 850}, .pivot = {0, 0}},
        [menu] { menu->Play(); });
    Localise(ui::ButtonLabel(play), "endless.play", "Play");

    // LightFadeOff is given only the loader, so the image is put there before the component is
    // added.
    loader->lightImage = ui::MakeFullScreenImage(scene, canvas, "Light", colors::kWhite, 100, false);
    control->AddComponent<LightFadeOff>()->loader = loader;
    auto* turn = control->AddComponent<RebuildOnTurn>();
    turn->sceneName = kEndlessMenuScene;
    turn->landscape = wide;
}

// `top` is the block's upper edge within `column`. The 24 taken from the button height is the
// space left above the buttons, so the block ends exactly at top + kModeButtonsHeight.
void MakeModeButtons(Scene& scene, GameObject* column, float top, float width) {
    constexpr float kGap = 20, kHeight = kModeButtonsHeight - 24;
    // For a width of 656 each button is 318 wide and its centre lies 169 from the middle. Its
    // inner edge is then 10 from the middle, which gives the gap of 20.
    const float half = (width - kGap) / 2;
    // Makes a click handler for a scene. Only the pointer to the name is captured, so the name
    // must outlive the button, as a scene name constant does. The loader is looked up at the
    // press, and without one the press does nothing.
    auto open = [](const char* name) {
        return [name] {
            if (app::SceneLoader* loader = app::SceneLoader::Find()) loader->LoadSceneAsync(name);
        };
    };
    // Needed because MakeChoice writes through both pointers; these captions are final, so nothing
    // is kept from them.
    TextLabel *label = nullptr, *detail = nullptr;
    MakeChoice(
        scene, column, "EndlessButton",
        {.anchor = {0.5f, 0}, .size = {half, kHeight}, .offset = {-(half + kGap) / 2, top + 24}, .pivot = {0.5f, 0}},
        Tr("home.endless", "Endless"), Tr("home.endless.detail", "new boards, no end"), open(kEndlessMenuScene), &label,
        &detail);
    // Stays as it is when there is no store, or when today's board is unsolved and no streak is
    // running.
    std::string streak = Tr("home.daily.detail", "a new board each day");
    if (platform::EncryptedSettings* store = Store()) {
        // The day is counted in UTC and read once, when the screen is built, so the text does not
        // change while the screen stays open.
        const app::DailyStreak s = app::ReadDailyStreak(*store, app::TodayUtc());
        // With a streak of 4 the line reads "solved today · streak 4" once today's board is done
        // and "streak 4" before that.
        if (s.solvedToday)
            streak = Tr("home.daily.solved", "solved today") + " \xc2\xb7 " + Tr("home.daily.streak", "streak") + " " +
                     std::to_string(s.current);
        else if (s.current > 0)
            streak = Tr("home.daily.streak", "streak") + " " + std::to_string(s.current);
    }
    MakeChoice(
        scene, column, "DailyButton",
        {.anchor = {0.5f, 0}, .size = {half, kHeight}, .offset = {(half + kGap) / 2, top + 24}, .pivot = {0.5f, 0}},
        Tr("home.daily", "Daily"), streak, open(kDailyScene), &label, &detail);
}

// The returned shell can be dropped, because BuildModeBoard has already connected it to the scene.
void BuildEndlessGame(Scene& scene) { BuildModeBoard(scene, app::EndlessPlay::Mode::Endless, kEndlessMenuScene); }

void BuildDaily(Scene& scene) { BuildModeBoard(scene, app::EndlessPlay::Mode::Daily, app::Costanti::MAIN_MENU_SCENE); }

}  // namespace scenes
