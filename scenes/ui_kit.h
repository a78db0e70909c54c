#pragma once
// Shared helpers for building the game's user interface in scene code, so that every screen has
// the same look: one palette, one set of font sizes, rounded panels and large touch targets.
//
// Sizes are reference pixels of the 720 x 1280 portrait screen (see platform/screen.h). A UI
// element is placed with a Place: where its pivot sits in the parent rectangle (anchor, (0,0) the
// top-left and (1,1) the bottom-right), its size (a negative component stretches: the parent's
// size plus it; kFill fills the parent), an offset and its draw layer (UI layers >= 0 draw over
// the board, < 0 behind it; by default an element takes its parent's layer, so that what is put
// on a panel draws with the panel).
//
//   auto* canvas = ui::MakeCanvasRoot(scene);
//   ui::MakeLabel(scene, canvas, "Title", "dotpath", {.anchor = {0.5f, 0.2f}, .size = {600, 120}},
//                 ui::kTitleFont);
//   ui::MakeTextButton(scene, canvas, "Play", "Play", {.anchor = {0.5f, 0.6f}, .size = {420, 120}},
//                      [] { ... });
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/graphics.h"

namespace scenes::ui {

// A size component that makes the element as large as its parent in that direction.
inline constexpr float kFill = -1e-3f;

// The palette of the theme in use. The screens read it while they are built, so it is set (by
// ApplyTheme) before each scene is built; the default is the dark theme: a deep night-blue
// backdrop with warm, high-contrast accents.
namespace colors {
inline platform::Color kBackground = platform::Color::Rgb(0x141a2e);
inline platform::Color kBar = platform::Color::Rgb(0x1f2742, 0.94f);
inline platform::Color kPanel = platform::Color::Rgb(0x26304f);
inline platform::Color kPanelEdge = platform::Color::Rgb(0x3a4670);
inline platform::Color kDim = platform::Color::Rgb(0x000000, 0.6f);  // behind a modal panel
inline platform::Color kAccent = platform::Color::Rgb(0xffb347);     // primary buttons
inline platform::Color kAccentText = platform::Color::Rgb(0x2a1a00);
inline platform::Color kSecondary = platform::Color::Rgb(0x3f4b78);  // secondary buttons
inline platform::Color kDanger = platform::Color::Rgb(0xff6b6b);
inline platform::Color kDangerText = platform::Color::Rgb(0x2a1a00);  // on a kDanger fill
inline platform::Color kText = platform::Color::Rgb(0xf4f6ff);
inline platform::Color kTextDim = platform::Color::Rgb(0xa9b2d6);
inline const platform::Color kWhite = platform::Color::Rgb(0xffffff);
// The board.
inline platform::Color kDot = platform::Color::Rgb(0x56628f);
inline platform::Color kDotSelected = platform::Color::Rgb(0x4dd0e1);
inline platform::Color kWall = platform::Color::Rgb(0xffd166);
inline platform::Color kPath = platform::Color::Rgb(0x4dd0e1);
inline platform::Color kSolution = platform::Color::Rgb(0xff6fb5);
inline platform::Color kTile = platform::Color::Rgb(0x2e3858);
inline platform::Color kBoardBackdrop = platform::Color::Rgb(0x1a2138, 0.92f);
}  // namespace colors

// The themes, in the order the settings screen offers them (the stored value).
enum class Theme { Dark = 0, Light = 1, ColourBlindSafe = 2 };
inline constexpr int kThemeCount = 3;
// Sets the palette and the board's shapes; a value out of range is the dark theme.
void ApplyTheme(int theme);
Theme CurrentTheme();

// How the board's pieces differ besides their colours: in the colour-blind-safe theme a dot off
// the path is a ring and one on it a disc, and walls are thicker.
struct BoardShapes {
    platform::Shape dot = platform::Shape::Circle;
    float dotScale = 1;
    platform::Shape selected = platform::Shape::Circle;
    float wallScale = 1;
};
const BoardShapes& BoardLook();
// The background pictures of the theme, in the order levels cycle through them.
const std::vector<std::string>& BackgroundPictures();

// Font sizes, reference pixels.
inline constexpr float kTitleFont = 96;
inline constexpr float kHeadingFont = 56;
inline constexpr float kBodyFont = 40;
inline constexpr float kSmallFont = 30;

// Heights of the game's bars, reference pixels (the camera leaves them free).
inline constexpr float kTopBarHeight = 140;
inline constexpr float kBottomBarHeight = 170;
// The smallest side of anything a finger is meant to hit.
inline constexpr float kMinTouch = 110;

inline constexpr int kInheritLayer = -1000000;

struct Place {
    platform::Vec2 anchor{0.5f, 0.5f};
    platform::Vec2 size{100, 100};
    platform::Vec2 offset{0, 0};
    platform::Vec2 pivot{0.5f, 0.5f};
    int layer = kInheritLayer;  // the nearest UI ancestor's layer (0 for a root)
};

// Places (or re-places) an element; an inherited layer is looked up from its parents.
void Apply(platform::UIRect* rect, const Place& place);

// The orthographic camera of a scene.
platform::Camera* MakeCamera(platform::Scene& scene, platform::Color background = colors::kBackground,
                             float halfHeight = 5);

// A root UI element filling the screen, drawing nothing itself; parent of a screen's UI.
platform::GameObject* MakeCanvasRoot(platform::Scene& scene, const std::string& name = "Canvas", int layer = 0);

// A bare UI element (a UIRect, nothing drawn): for grouping and layout.
platform::UIRect* MakeRect(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                           const Place& place);

// A filled, optionally rounded rectangle. It blocks touches that begin over it unless told not to.
platform::UIImage* MakePanel(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                             const Place& place, platform::Color color = colors::kPanel, float cornerRadius = 28,
                             bool blocksTouches = true);

// An image filling its parent (by default the screen): backgrounds, fades, dimmers.
platform::UIImage* MakeFullScreenImage(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                                       platform::Color color, int layer, bool blocksTouches,
                                       const std::string& sprite = "");

// A text label. Text understands <br>, <size=N>…</size> and <b>…</b>.
platform::TextLabel* MakeLabel(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                               const std::string& text, const Place& place, float fontSize = kBodyFont,
                               platform::Color color = colors::kText,
                               platform::TextAlign align = platform::TextAlign::Center, bool bold = false);

// A rounded button with a text caption (child "Label"). onClick runs when a touch begins and
// ends on it.
platform::Button* MakeTextButton(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                                 const std::string& text, const Place& place, std::function<void()> onClick,
                                 platform::Color fill = colors::kAccent,
                                 platform::Color textColor = colors::kAccentText, float fontSize = kBodyFont);
platform::TextLabel* ButtonLabel(const platform::Button* button);

// A round button showing a sprite (child "Icon", tinted `tint`) over a disc of `fill`; with no
// sprite, or as a fallback, `glyph` is drawn as text (child "Label").
platform::Button* MakeIconButton(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                                 const std::string& sprite, const Place& place, std::function<void()> onClick,
                                 platform::Color fill = colors::kSecondary, platform::Color tint = colors::kText,
                                 const std::string& glyph = "");
platform::UIImage* ButtonIcon(const platform::Button* button);

// A bar along the top or bottom edge of its parent, the parent's full width and `height` high,
// filled with `color`. Its children are laid out by the caller (anchors inside the bar).
enum class Edge { Top, Bottom };
platform::GameObject* MakeBar(platform::Scene& scene, platform::GameObject* parent, const std::string& name, Edge edge,
                              float height, platform::Color color = colors::kBar, int layer = 10);

// Gives a UI element an Animator with the triggers "Show" (at its current offset, opaque) and
// "Hide" (moved by hideShift, transparent). With startHidden the element starts in the Hide state.
platform::Animator* AddShowHide(platform::GameObject* element, platform::Vec2 hideShift, bool startHidden,
                                float duration = 0.25f);

// A modal panel: a dimmer over the whole screen (blocks touches) holding a rounded card of
// cardSize in the middle. Returns the dimmer's object (activate it to show the panel); the card
// is its child "Card", on the same layer. Starts inactive.
platform::GameObject* MakeModal(platform::Scene& scene, platform::GameObject* parent, const std::string& name,
                                platform::Vec2 cardSize, int layer = 50);
platform::GameObject* ModalCard(platform::GameObject* modal);

// Lays an element out again when the screen turns between portrait and landscape: on a landscape
// screen it takes the `landscape` place (when given) and its Show/Hide animation the landscape
// shift, and sizes, offsets, fonts and corners of it and everything below it are multiplied by
// `scale` (an element below with a layout of its own follows that one instead). Reference pixels
// are those of the portrait screen, so a landscape screen shows them smaller: `scale` keeps what
// a finger must hit large enough.
class AspectLayout : public platform::Behaviour<AspectLayout> {
public:
    std::optional<Place> landscape;
    platform::Vec2 landscapeHideShift{0, 0};
    float scale = 1;

    void Start() override;
    void LateUpdate() override;
    bool Landscape() const { return applied_ == 1; }

private:
    struct Saved {
        platform::GameObject* object;
        platform::Vec2 size, offset;
        float font = 0, corner = 0;
        std::map<std::string, platform::Vec2> states;
    };
    void Save(platform::GameObject* g, bool root);
    void Apply(bool landscape);
    std::vector<Saved> saved_;
    Place portrait_;
    int applied_ = -1;  // -1 none yet, 0 portrait, 1 landscape
};

// Adds an AspectLayout to the element.
AspectLayout* OnLandscape(platform::GameObject* element, std::optional<Place> place, float scale,
                          platform::Vec2 hideShift = {0, 0});

// Whether the screen is wider than it is high.
bool IsLandscape();

// The first object of that name below root (depth first), or null.
platform::GameObject* FindChild(platform::GameObject* root, const std::string& name);

}  // namespace scenes::ui
