/*
 * Builds the screens' interface out of small makers, keeps the theme they draw in, and lays
 * elements out again when the screen turns. ApplyTheme has to run before a screen is built: it
 * rewrites the shared colours, which the makers copy into images and labels, so finished objects
 * do not follow a later change. MakeRect places an object, MakePanel and MakeLabel add something
 * visible to it, and buttons, bars and modals are put together from those. Their inner parts are
 * found again by fixed object names. AspectLayout records a finished subtree once and computes
 * both shapes from that record.
 */
#include "scenes/ui_kit.h"

#include <utility>

#include "platform/screen.h"
#include "platform/sprites.h"

namespace scenes::ui {

using platform::Button;
using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::TextLabel;
using platform::UIImage;
using platform::UIRect;
using platform::Vec2;

namespace {

// What a theme sets besides the colours, which are variables of their own in `colors`. ApplyTheme
// writes both, so the two stay in step.
struct ThemeState {
    Theme theme = Theme::Dark;
    BoardShapes shapes;
    std::vector<std::string> backgrounds;
};

// Made on the first call and kept for the whole run. It starts with the dark theme's pictures, so
// BackgroundPictures has something to return even before ApplyTheme has run.
ThemeState& State() {
    static ThemeState state = [] {
        ThemeState s;
        for (const char* name : platform::sprites::kBackgrounds) s.backgrounds.push_back(name);
        return s;
    }();
    return state;
}

}  // namespace

// Takes the stored number of a theme. Anything outside 0 to kThemeCount - 1, such as -1, gives the
// dark theme instead of an invalid enum value.
void ApplyTheme(int value) {
    using platform::Color;
    namespace c = colors;
    ThemeState& s = State();
    s.theme = value >= 0 && value < kThemeCount ? Theme(value) : Theme::Dark;
    // Only the colour-blind theme changes the shapes, so without this reset its rings and thick
    // walls would stay on after a switch to another theme.
    s.shapes = BoardShapes{};
    // Needed on the first call too, as State() has already filled the list; the loop below would
    // otherwise append the same pictures again.
    s.backgrounds.clear();
    // Every theme starts from the dark one and changes what it must.
    c::kBackground = Color::Rgb(0x141a2e);
    c::kBar = Color::Rgb(0x1f2742, 0.94f);
    c::kPanel = Color::Rgb(0x26304f);
    c::kPanelEdge = Color::Rgb(0x3a4670);
    c::kDim = Color::Rgb(0x000000, 0.6f);
    c::kAccent = Color::Rgb(0xffb347);
    c::kAccentText = Color::Rgb(0x2a1a00);
    c::kSecondary = Color::Rgb(0x3f4b78);
    c::kDanger = Color::Rgb(0xff6b6b);
    c::kDangerText = Color::Rgb(0x2a1a00);
    c::kText = Color::Rgb(0xf4f6ff);
    c::kTextDim = Color::Rgb(0xa9b2d6);
    c::kDot = Color::Rgb(0x56628f);
    // The same value as kPath, here and in both other themes, so that a path and the dots on it
    // look like one line. Change the two together.
    c::kDotSelected = Color::Rgb(0x4dd0e1);
    c::kWall = Color::Rgb(0xffd166);
    c::kPath = Color::Rgb(0x4dd0e1);
    c::kSolution = Color::Rgb(0xff6fb5);
    c::kTile = Color::Rgb(0x2e3858);
    c::kBoardBackdrop = Color::Rgb(0x1a2138, 0.92f);
    for (const char* name : platform::sprites::kBackgrounds) s.backgrounds.push_back(name);
    // Replaces every colour but kAccentText, whose dark brown also suits this theme's accent. A
    // colour added to the dark list needs a look here, or the light theme inherits the dark value.
    if (s.theme == Theme::Light) {
        c::kBackground = Color::Rgb(0xeef1f8);
        c::kBar = Color::Rgb(0xffffff, 0.94f);
        c::kPanel = Color::Rgb(0xffffff);
        c::kPanelEdge = Color::Rgb(0xc5cce0);
        c::kDim = Color::Rgb(0x1c2340, 0.45f);
        c::kAccent = Color::Rgb(0xf5a524);
        c::kSecondary = Color::Rgb(0xdfe4f2);
        c::kDanger = Color::Rgb(0xc62828);  // as text on white, and under white text
        c::kDangerText = Color::Rgb(0xffffff);
        c::kText = Color::Rgb(0x1c2340);
        c::kTextDim = Color::Rgb(0x56607e);
        c::kDot = Color::Rgb(0xa4adc6);
        c::kDotSelected = Color::Rgb(0x0a8ba3);
        c::kWall = Color::Rgb(0x2b2f45);
        c::kPath = Color::Rgb(0x0a8ba3);
        c::kSolution = Color::Rgb(0xd6337f);
        c::kTile = Color::Rgb(0xe4e9f5);
        c::kBoardBackdrop = Color::Rgb(0xffffff, 0.9f);
        // Replaces the dark pictures the loop above has put in; the colour-blind theme keeps
        // those.
        s.backgrounds.assign(platform::sprites::kLightBackgrounds.begin(), platform::sprites::kLightBackgrounds.end());
    } else if (s.theme == Theme::ColourBlindSafe) {
        // Hues from a palette told apart by every common kind of colour blindness, and besides
        // the hue: walls the lightest and thickest, the path a mid-light line, dots off the path
        // hollow grey rings, dots on it filled discs. Every screen's bars, panels and texts are
        // neutral greys, so that no hue carries meaning anywhere.
        c::kBackground = Color::Rgb(0x16161b);
        c::kBar = Color::Rgb(0x222228, 0.95f);
        c::kPanel = Color::Rgb(0x2a2a31);
        c::kPanelEdge = Color::Rgb(0x50505c);
        c::kSecondary = Color::Rgb(0x45454f);
        c::kText = Color::Rgb(0xf5f5f5);
        c::kTextDim = Color::Rgb(0xc8c8ce);
        // Shared with kSolution below, so the solution on the board has the colour of the
        // highlighted controls. kAccentText, kDangerText and kDim are not set in this branch and
        // stay as in the dark theme.
        c::kAccent = Color::Rgb(0xe69f00);
        c::kDanger = Color::Rgb(0xe8772e);  // the palette's vermillion, light enough for text on a panel
        c::kDot = Color::Rgb(0x757575);
        c::kDotSelected = Color::Rgb(0x56b4e9);
        c::kWall = Color::Rgb(0xffffff);
        c::kPath = Color::Rgb(0x56b4e9);
        c::kSolution = Color::Rgb(0xe69f00);
        c::kTile = Color::Rgb(0x2b2b33);
        c::kBoardBackdrop = Color::Rgb(0x141418, 0.94f);
        s.shapes.dot = platform::Shape::Ring;
        s.shapes.dotScale = 1.35f;
        s.shapes.wallScale = 1.6f;
    }
}

Theme CurrentTheme() { return State().theme; }
// This and the next getter return references to the state itself. ApplyTheme rewrites it in place,
// so a kept reference shows the new theme, but an iterator or element pointer into the pictures
// does not outlive the call.
const BoardShapes& BoardLook() { return State().shapes; }
const std::vector<std::string>& BackgroundPictures() { return State().backgrounds; }

// Copies a place into a rect and settles its layer. An inherited layer is looked up once, here, so
// a parent whose layer changes later does not take its children along.
void Apply(UIRect* rect, const Place& place) {
    rect->anchor = place.anchor;
    rect->size = place.size;
    rect->offset = place.offset;
    rect->pivot = place.pivot;
    // Stays 0 when the layer is inherited and no ancestor has a UIRect.
    rect->layer = 0;
    if (place.layer != kInheritLayer) {
        rect->layer = place.layer;
    } else {
        // Takes the nearest ancestor with a UIRect and passes over plain objects in between. The
        // object must already hang under its parent, which is why MakeRect creates it there before
        // calling Apply.
        for (GameObject* g = rect->gameObject()->Parent(); g; g = g->Parent())
            if (auto* r = g->GetComponent<UIRect>()) {
                rect->layer = r->layer;
                break;
            }
    }
}

platform::Camera* MakeCamera(Scene& scene, Color background, float halfHeight) {
    GameObject* g = scene.CreateObject("Main Camera");
    g->SetLocalPosition({0, 0, -10});
    auto* cam = g->AddComponent<platform::Camera>();
    cam->background = background;
    cam->halfHeight = halfHeight;
    return cam;
}

// A root has no parent to inherit from, so its layer is given outright; what is placed beneath it
// with kInheritLayer takes that number.
GameObject* MakeCanvasRoot(Scene& scene, const std::string& name, int layer) {
    GameObject* g = scene.CreateObject(name);
    Apply(g->AddComponent<UIRect>(), {.size = {kFill, kFill}, .layer = layer});
    return g;
}

UIRect* MakeRect(Scene& scene, GameObject* parent, const std::string& name, const Place& place) {
    GameObject* g = scene.CreateObject(name, parent);
    auto* rect = g->AddComponent<UIRect>();
    Apply(rect, place);
    return rect;
}

UIImage* MakePanel(Scene& scene, GameObject* parent, const std::string& name, const Place& place, Color color,
                   float cornerRadius, bool blocksTouches) {
    UIRect* rect = MakeRect(scene, parent, name, place);
    auto* img = rect->gameObject()->AddComponent<UIImage>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    img->blocksTouches = blocksTouches;
    return img;
}

UIImage* MakeFullScreenImage(Scene& scene, GameObject* parent, const std::string& name, Color color, int layer,
                             bool blocksTouches, const std::string& sprite) {
    UIImage* img = MakePanel(scene, parent, name, {.size = {kFill, kFill}, .layer = layer}, color, 0, blocksTouches);
    img->sprite = sprite;
    return img;
}

TextLabel* MakeLabel(Scene& scene, GameObject* parent, const std::string& name, const std::string& text,
                     const Place& place, float fontSize, Color color, platform::TextAlign align, bool bold) {
    UIRect* rect = MakeRect(scene, parent, name, place);
    auto* label = rect->gameObject()->AddComponent<TextLabel>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->align = align;
    label->bold = bold;
    return label;
}

Button* MakeTextButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& text,
                       const Place& place, std::function<void()> onClick, Color fill, Color textColor, float fontSize) {
    // The corners are half the height, up to 36: a button 60 high gets 30 and has fully round
    // ends, one 116 high gets 36.
    UIImage* img = MakePanel(scene, parent, name, place, fill, place.size.y * 0.5f > 36 ? 36 : place.size.y * 0.5f);
    GameObject* g = img->gameObject();
    auto* button = g->AddComponent<Button>();
    button->onClick = std::move(onClick);
    // ButtonLabel finds this child by the name "Label", so the two names must match.
    MakeLabel(scene, g, "Label", text, {.size = {kFill, kFill}}, fontSize, textColor, platform::TextAlign::Center,
              true);
    return button;
}

// Null when the button has no such child, as with an icon button made without a glyph.
TextLabel* ButtonLabel(const Button* button) {
    GameObject* g = FindChild(button->gameObject(), "Label");
    return g ? g->GetComponent<TextLabel>() : nullptr;
}

Button* MakeIconButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& sprite,
                       const Place& place, std::function<void()> onClick, Color fill, Color tint,
                       const std::string& glyph) {
    // Half the shorter side, so a square place becomes a disc: 96 by 96 gets a radius of 48.
    float radius = (place.size.x < place.size.y ? place.size.x : place.size.y) * 0.5f;
    UIImage* img = MakePanel(scene, parent, name, place, fill, radius);
    GameObject* g = img->gameObject();
    auto* button = g->AddComponent<Button>();
    button->onClick = std::move(onClick);
    // The icon takes the middle 60% of the disc.
    UIImage* icon = MakePanel(scene, g, "Icon", {.size = {place.size.x * 0.6f, place.size.y * 0.6f}}, tint, 0, false);
    icon->sprite = sprite;
    // Without a picture the icon is made invisible rather than left out, so ButtonIcon still finds
    // it. Whoever gives it a sprite later has to set its colour as well, since the alpha stays 0.
    if (sprite.empty()) icon->color = tint.WithAlpha(0);
    if (!glyph.empty())
        MakeLabel(scene, g, "Label", glyph, {.size = {kFill, kFill}}, place.size.y * 0.45f, tint,
                  platform::TextAlign::Center, true);
    return button;
}

UIImage* ButtonIcon(const Button* button) {
    GameObject* g = FindChild(button->gameObject(), "Icon");
    return g ? g->GetComponent<UIImage>() : nullptr;
}

GameObject* MakeBar(Scene& scene, GameObject* parent, const std::string& name, Edge edge, float height, Color color,
                    int layer) {
    bool top = edge == Edge::Top;
    // Anchor and pivot lie on the same edge, so the bar touches that edge of its parent and its
    // height grows inwards.
    UIImage* img = MakePanel(scene, parent, name,
                             {.anchor = {0.5f, top ? 0.0f : 1.0f},
                              .size = {kFill, height},
                              .pivot = {0.5f, top ? 0.0f : 1.0f},
                              .layer = layer},
                             color, 0, true);
    return img->gameObject();
}

// Takes the element's present offset as its shown pose, so place the element first. With an offset
// of (0, 40) and a hideShift of (0, -200) the hidden pose is (0, -160), at alpha 0.
platform::Animator* AddShowHide(GameObject* element, Vec2 hideShift, bool startHidden, float duration) {
    auto* rect = element->GetComponent<UIRect>();
    Vec2 shown = rect ? rect->offset : Vec2{};
    auto* anim = element->AddComponent<platform::Animator>();
    anim->states["Show"] = {shown, 1.0f, duration};
    anim->states["Hide"] = {shown + hideShift, 0.0f, duration};
    // Puts the element straight into the hidden pose without triggering a state. The animator may
    // then have no current state, a case AspectLayout::Apply settles by the alpha.
    if (startHidden && rect) {
        rect->offset = shown + hideShift;
        rect->alpha = 0;
    }
    return anim;
}

// Returns the dimming image, not the card: switching that one object on or off shows or hides
// everything, and it covers the whole screen to keep touches from what lies behind. Contents
// belong on the card, which ModalCard finds by its name.
GameObject* MakeModal(Scene& scene, GameObject* parent, const std::string& name, Vec2 cardSize, int layer) {
    UIImage* dim = MakeFullScreenImage(scene, parent, name, colors::kDim, layer, true);
    MakePanel(scene, dim->gameObject(), "Card", {.size = cardSize}, colors::kPanel, 40, true);
    // Starts hidden, so the caller can fill the card before anyone sees it.
    dim->gameObject()->SetActive(false);
    return dim->gameObject();
}

GameObject* ModalCard(GameObject* modal) { return FindChild(modal, "Card"); }

// Searches depth first and never tests the root itself. If the first child holds a grandchild "X"
// and the second child is also called "X", the grandchild is returned, so names should be unique
// within the searched tree.
GameObject* FindChild(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->ChildCount(); ++i) {
        GameObject* c = root->Child(i);
        if (c->Name() == name) return c;
        if (GameObject* f = FindChild(c, name)) return f;
    }
    return nullptr;
}

// A square screen counts as portrait, and so does a run without a Screen service.
bool IsLandscape() {
    auto* screen = platform::Engine::Current().Service<platform::Screen>();
    return screen && screen->Width() > screen->Height();
}

// With a place the element takes it as it is in landscape; without one its own size and offset are
// multiplied by the scale. Everything below it is scaled in both cases. hideShift counts only
// together with a place.
AspectLayout* OnLandscape(GameObject* element, std::optional<Place> place, float scale, Vec2 hideShift) {
    auto* layout = element->AddComponent<AspectLayout>();
    layout->landscape = place;
    layout->scale = scale;
    layout->landscapeHideShift = hideShift;
    return layout;
}

void AspectLayout::Save(GameObject* g, bool root) {
    // A descendant with its own AspectLayout looks after itself and its subtree; recording it here
    // as well would scale it twice. The root carries this very component, hence the exception.
    if (!root && g->GetComponent<AspectLayout>()) return;
    Saved s{g, {}, {}, 0, 0, {}};
    if (auto* rect = g->GetComponent<UIRect>()) {
        s.size = rect->size;
        s.offset = rect->offset;
    }
    if (auto* label = g->GetComponent<TextLabel>()) s.font = label->fontSize;
    if (auto* img = g->GetComponent<UIImage>()) s.corner = img->cornerRadius;
    if (auto* anim = g->GetComponent<platform::Animator>()) {
        // Only the offsets are kept, because a state's alpha and duration do not depend on the
        // screen's shape.
        for (const auto& [name, state] : anim->states) s.states[name] = state.offset;
        // An animated element's pose at rest is its shown one, wherever it is now.
        if (auto show = s.states.find("Show"); show != s.states.end()) s.offset = show->second;
    }
    // Parents go in before their children, so saved_[0] is the root, which Apply relies on.
    saved_.push_back(std::move(s));
    for (int i = 0; i < g->ChildCount(); ++i) Save(g->Child(i), false);
}

// Records the portrait layout once. Sizes, fonts or children changed after this are not in the
// record: the next turn overwrites the former and leaves the latter unscaled.
void AspectLayout::Start() {
    if (auto* rect = gameObject()->GetComponent<UIRect>())
        portrait_ = {rect->anchor, rect->size, rect->offset, rect->pivot, rect->layer};
    Save(gameObject(), true);
    // Applies the present shape at once instead of waiting for the next regular call.
    LateUpdate();
}

void AspectLayout::LateUpdate() {
    // Compared on every call, but the work is done only when the shape differs from the one
    // applied last.
    const int want = IsLandscape() ? 1 : 0;
    if (want != applied_) Apply(want == 1);
}

void AspectLayout::Apply(bool toLandscape) {
    applied_ = toLandscape ? 1 : 0;
    // Each value is computed from the saved portrait one, not from what the object has now, so
    // turning back and forth does not add up: a font of 30 at scale 1.5 becomes 45 and then 30
    // again.
    const float k = toLandscape ? scale : 1;
    for (size_t i = 0; i < saved_.size(); ++i) {
        const Saved& s = saved_[i];
        const bool root = i == 0;
        auto* rect = s.object->GetComponent<UIRect>();
        auto* anim = s.object->GetComponent<platform::Animator>();
        Vec2 show = s.offset * k;
        Vec2 hideShift{};
        // The way from shown to hidden, scaled like the rest: Show at 40 and Hide at -160 with k =
        // 1.5 give a shift of -300 from 60, so Hide lands at -240. It stays zero unless both
        // states exist.
        if (auto h = s.states.find("Hide"), sh = s.states.find("Show"); h != s.states.end() && sh != s.states.end())
            hideShift = (h->second - sh->second) * k;
        if (rect) {
            // The landscape place is written in landscape units already, so k is not applied to
            // it. The root's font and corner radius are still scaled further down.
            if (root && toLandscape && landscape) {
                rect->anchor = landscape->anchor;
                rect->pivot = landscape->pivot;
                rect->size = landscape->size;
                show = landscape->offset;
                hideShift = landscapeHideShift;
            } else {
                // Only the root's anchor and pivot are ever replaced, so only the root needs them
                // put back.
                if (root) {
                    rect->anchor = portrait_.anchor;
                    rect->pivot = portrait_.pivot;
                }
                rect->size = s.size * k;
            }
        }
        if (auto* label = s.object->GetComponent<TextLabel>()) label->fontSize = s.font * k;
        if (auto* img = s.object->GetComponent<UIImage>()) img->cornerRadius = s.corner * k;
        // Tested with count because the square brackets below would add a missing state to the
        // map.
        if (anim && anim->states.count("Show") && anim->states.count("Hide")) {
            anim->states["Show"].offset = show;
            anim->states["Hide"].offset = show + hideShift;
            if (anim->Animating()) {
                anim->SetTrigger(anim->CurrentState());  // on towards the new pose
            } else if (rect) {
                // At rest the element goes straight to the new pose it belongs in. With no state
                // triggered yet the alpha decides, which matches how AddShowHide starts an element
                // hidden.
                const bool hidden = anim->CurrentState().empty() ? rect->alpha <= 0 : anim->CurrentState() == "Hide";
                rect->offset = hidden ? show + hideShift : show;
            }
        } else if (rect) {
            // Without both a Show and a Hide state there is no hidden pose, and the scaled offset
            // is used directly.
            rect->offset = show;
        }
    }
}

}  // namespace scenes::ui
