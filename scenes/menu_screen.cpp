/*
 * Builds the frame that menu scenes share, and the panel that asks before quitting.
 * BuildMenuScreen sets up the camera, backdrop, music, canvas, scene loader and top bar, and
 * returns them with the screen's size and scale in a MenuScreen. The caller adds its own content
 * using those measures, then calls FinishMenuScreen, which covers the canvas with the light image
 * and starts the fade. The scene loader ties the parts together: the back button, the back key,
 * the fade and the exit panel all work through it.
 */
#include "scenes/menu_screen.h"

#include <algorithm>

#include "app/audio.h"
#include "app/back_key_controller.h"
#include "platform/localisation.h"
#include "platform/sprites.h"
#include "platform/synth.h"
#include "scenes/ui_kit.h"

namespace scenes {

namespace colors = ui::colors;
using platform::GameObject;

namespace {

// 112 reference pixels become 179: 67 pixels on the smallest landscape screen, 800 x 480.
constexpr float kLandscapeScale = 1.6f;

// Starts the loader's fade as a task once the scene is running. It waits for Start because the
// loader is assigned only after AddComponent has returned.
class FadeOffOnOpen : public platform::Behaviour<FadeOffOnOpen> {
public:
    platform::Ref<app::SceneLoader> loader;
    void Start() override {
        if (loader) StartTask(loader->FadeOffLight());
    }
};

}  // namespace

// Writes the English text first and sets the key last, so the English cannot overwrite a
// translation. The label must not be null; it is returned so that calls can be chained.
platform::TextLabel* Localise(platform::TextLabel* label, const std::string& key, const std::string& english) {
    label->fallbackText = english;
    label->text = english;
    platform::Localisation::Current().SetTranslationKey(*label, key);
    return label;
}

// The loops are made on the first call and kept for the life of the program, so later scenes reuse
// the same clips.
const std::vector<platform::ClipPtr>& MusicLoops() {
    static const std::vector<platform::ClipPtr> loops = platform::MakeMusicLoops();
    return loops;
}

// The picture is both the image drawn at once and the sole entry in the background component's
// list. The canvas order of -10 puts it behind the menu's own canvas at 0.
void AddBackdropAndMusic(platform::Scene& scene, const std::string& picture) {
    GameObject* back = ui::MakeCanvasRoot(scene, "BackgroundCanvas", -10);
    platform::UIImage* bg = ui::MakeFullScreenImage(scene, back, "Background", colors::kWhite, -10, false, picture);
    auto* background = bg->gameObject()->AddComponent<app::BackgroundImage>();
    background->image = bg;
    background->pictures = {picture};

    GameObject* music = scene.CreateObject("Music");
    auto* source = music->AddComponent<platform::AudioSource>();
    source->volume = 0.6f;
    music->AddComponent<app::AudioController>()->SetType(app::AudioController::TYPE::MUSIC);
    auto* playlist = music->AddComponent<app::BackgroundMusic>();
    playlist->source = source;
    playlist->clips = MusicLoops();
}

// The caller must finish with FinishMenuScreen, because the loader has no light image until then.
MenuScreen BuildMenuScreen(platform::Scene& scene, const std::string& previousScene, const std::string& title) {
    MenuScreen out;
    ui::MakeCamera(scene);
    // Takes the last picture, so the list must not be empty.
    AddBackdropAndMusic(scene, ui::BackgroundPictures().back());

    out.canvas = ui::MakeCanvasRoot(scene, "Canvas", 0);
    // FinishMenuScreen looks this object up by name, as does the level select screen, so renaming
    // it means changing them too.
    GameObject* control = scene.CreateObject("SceneControl", out.canvas);
    out.loader = control->AddComponent<app::SceneLoader>();
    out.loader->previousScene = previousScene;
    control->AddComponent<app::BackKeyController>()->sceneLoader = out.loader;

    platform::Screen* screen = platform::Engine::Current().Service<platform::Screen>();
    // Without a screen service the layout falls back to the reference size at a UI scale of 1.
    const float scale = screen ? screen->UIScale() : 1.0f;
    // Size in layout units, not pixels: 1600 x 960 pixels at a UI scale of 2 give 800 x 480.
    out.size = screen ? platform::Vec2{float(screen->Width()) / scale, float(screen->Height()) / scale}
                      : platform::Vec2{platform::Screen::kReferenceWidth, platform::Screen::kReferenceHeight};

    // A square screen counts as portrait, since the width must be strictly greater.
    out.scale = out.size.x > out.size.y ? kLandscapeScale : 1.0f;
    out.barHeight = ui::kTopBarHeight * out.scale;
    const float k = out.scale;
    out.topBar = ui::MakeBar(scene, out.canvas, "TopBar", ui::Edge::Top, out.barHeight, colors::kBar, 10);
    // A local copy lets the button's handler capture the pointer alone, not the whole struct.
    app::SceneLoader* loader = out.loader;
    ui::MakeIconButton(scene, out.topBar, "BackButton", platform::sprites::kIconBack,
                       {.anchor = {0, 0.5f}, .size = {112 * k, 112 * k}, .offset = {24 * k, 0}, .pivot = {0, 0.5f}},
                       [loader] { loader->LoadPreviousScene(); });
    ui::MakeLabel(scene, out.topBar, "Title", title,
                  {.anchor = {0.5f, 0.5f}, .size = {440 * k, 80 * k}, .offset = {0, -14 * k}}, ui::kHeadingFont * k,
                  colors::kText, platform::TextAlign::Center, true);
    return out;
}

// Call once the screen's content is in place. The light image is on layer 100, above the top bar's
// 10, and is handed to the loader before the component that starts the fade is added.
void FinishMenuScreen(platform::Scene& scene, const MenuScreen& screen) {
    screen.loader->lightImage = ui::MakeFullScreenImage(scene, screen.canvas, "Light", colors::kWhite, 100, false);
    GameObject* control = scene.Find("SceneControl");
    if (control) control->AddComponent<FadeOffOnOpen>()->loader = screen.loader;
}

}  // namespace scenes

namespace scenes {

// The panel and the loader refer to each other: Quit goes through the loader, which in turn keeps
// the panel as its exitPanel. Both pointers are captured as they are, so the loader must outlive
// the buttons.
app::PopupPanel* MakeExitPanel(platform::Scene& scene, GameObject* canvas, app::SceneLoader* loader,
                               float landscapeScale, const std::string& stayName) {
    GameObject* modal = ui::MakeModal(scene, canvas, "ExitPanel", {600, 430}, 50);
    GameObject* card = ui::ModalCard(modal);
    ui::OnLandscape(card, std::nullopt, landscapeScale);
    auto* panel = modal->AddComponent<app::PopupPanel>();
    // The popup's self is the whole modal, while its content is just the card.
    panel->SetSelf(modal);
    // A tap outside the card closes it.
    panel->content = card->GetComponent<platform::UIRect>();
    Localise(ui::MakeLabel(scene, card, "Title", "",
                           {.anchor = {0.5f, 0}, .size = {540, 80}, .offset = {0, 48}, .pivot = {0.5f, 0}},
                           ui::kHeadingFont * 0.85f, colors::kText, platform::TextAlign::Center, true),
             "exit.title", "Leave dotpath?");
    Localise(ui::MakeLabel(scene, card, "Body", "",
                           {.anchor = {0.5f, 0}, .size = {540, 60}, .offset = {0, 142}, .pivot = {0.5f, 0}},
                           ui::kSmallFont, colors::kTextDim),
             "exit.body", "Your progress is saved.");
    // Offsets of -132 and 132 with a width of 240 leave a gap of 24 between the two buttons,
    // centred on the card.
    auto* quit = ui::MakeTextButton(
        scene, card, "QuitButton", "",
        {.anchor = {0.5f, 1}, .size = {240, 116}, .offset = {-132, -44}, .pivot = {0.5f, 1}},
        [loader] { loader->QuitGame(); }, colors::kDanger, colors::kDangerText);
    Localise(ui::ButtonLabel(quit), "exit.quit", "Quit");
    // The caller chooses only the object's name; the wording comes from the translation key below.
    auto* stay = ui::MakeTextButton(
        scene, card, stayName, "", {.anchor = {0.5f, 1}, .size = {240, 116}, .offset = {132, -44}, .pivot = {0.5f, 1}},
        [panel] { panel->Hide(); }, colors::kSecondary, colors::kText);
    Localise(ui::ButtonLabel(stay), "exit.stay", "Stay");
    // Its layout follows the screen even while hidden, so that it opens the right size.
    loader->exitPanel = panel;
    return panel;
}

}  // namespace scenes
