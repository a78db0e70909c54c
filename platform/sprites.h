#pragma once
// Names of the generated pictures. The real platform draws them by code at the size they are
// shown (so they stay sharp at any size); nothing is loaded from image files. Use them as
// Picture::sprite (with Shape::Sprite) or UIImage::sprite. The headless platform draws nothing,
// so any name works there; an unknown name draws nothing on the real platform either.
//
// Backgrounds are opaque and are drawn as they are (leave the colour white; its alpha fades
// them). They are calm, darkish, low-contrast pictures, so light dots, walls, paths and white
// text stay readable on every one of them. They fill whatever rectangle they get; for the
// backdrop, a UIImage stretched over the screen at a UIRect layer below 0 (drawn before the board).
//
// Icons are white on transparent, drawn within the centred square of their rectangle; the
// colour tints them (a UIImage with color = the icon colour).
#include <array>
#include <string>

namespace platform::sprites {

// Backgrounds, one per level in turn (BackgroundImage cycles through kBackgrounds).
inline constexpr const char kBg0[] = "bg0";  // dusk blue, lighter towards the top, a few soft glows
inline constexpr const char kBg1[] = "bg1";  // deep teal with slow horizontal waves of light
inline constexpr const char kBg2[] = "bg2";  // plum, a soft light in the upper middle, dark corners
inline constexpr const char kBg3[] = "bg3";  // pine green, gentle diagonal bands
inline constexpr const char kBg4[] = "bg4";  // muted rose-brown, wide soft rings from the bottom
inline constexpr const char kBg5[] = "bg5";  // night indigo, faint large soft glows, darker below
inline constexpr std::array<const char*, 6> kBackgrounds{kBg0, kBg1, kBg2, kBg3, kBg4, kBg5};
// Pale ones, for a light theme (dark dots, walls and text stay readable on them).
inline constexpr const char kBgLight0[] = "bg_light0";  // morning blue, whiter towards the top
inline constexpr const char kBgLight1[] = "bg_light1";  // warm paper, a soft light in the upper middle
inline constexpr std::array<const char*, 2> kLightBackgrounds{kBgLight0, kBgLight1};

// Icons (tintable).
inline constexpr const char kIconBack[] = "icon_back";           // arrow pointing left
inline constexpr const char kIconForward[] = "icon_forward";     // arrow pointing right
inline constexpr const char kIconSoundOn[] = "icon_sound_on";    // loudspeaker with two sound waves
inline constexpr const char kIconSoundOff[] = "icon_sound_off";  // loudspeaker with a cross beside it
inline constexpr const char kIconHelp[] = "icon_help";           // question mark
inline constexpr const char kIconHome[] = "icon_home";           // house with a door
inline constexpr const char kIconPlay[] = "icon_play";           // triangle pointing right, rounded corners
inline constexpr const char kIconClose[] = "icon_close";         // a cross (x), for closing panels
inline constexpr const char kIconLock[] = "icon_lock";           // padlock, for worlds not yet open
inline constexpr const char kIconStar[] = "icon_star";           // five-pointed star
inline constexpr const char kIconGrid[] = "icon_grid";           // three by three rounded squares: a list of levels
inline constexpr const char kIconSettings[] = "icon_settings";   // a cog wheel
inline constexpr const char kIconCheck[] = "icon_check";         // a tick, for what is done
inline constexpr const char kIconShowControls[] = "icon_show_controls";  // three stacked bars (a menu)
// A soft white glow fading out from the centre (no hard edge); tint it and draw it a little
// larger than a dot, behind it, to light up selected dots.
inline constexpr const char kDotGlow[] = "dot_glow";

inline constexpr std::array<const char*, 15> kIcons{
    kIconBack, kIconForward, kIconSoundOn,      kIconSoundOff, kIconHelp,     kIconHome,  kIconPlay, kIconClose,
    kIconLock, kIconStar,    kIconShowControls, kIconGrid,     kIconSettings, kIconCheck, kDotGlow};

// The background for a level: levels cycle through kBackgrounds.
inline std::string BackgroundFor(int levelIndex) {
    int n = int(kBackgrounds.size());
    return kBackgrounds[size_t(((levelIndex % n) + n) % n)];
}

}  // namespace platform::sprites
