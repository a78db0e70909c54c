#pragma once
// The player's settings, as the settings screen shows them, kept in the encrypted store and
// flushed at each change: sound effects and music, the colour theme, "drag back to undo",
// "keep the path when the finger lifts"; and
// the two things the screen does: reset the progress of the worlds and replay the tutorial.
//
// Sound: the one switch of the sound toggle ("AUDIO_VOLUME_KEY") still governs everything; each
// kind of audio also has a switch of its own, on while absent. A kind plays when both are on.
// Switching the last kind off switches the toggle off instead (and both kinds back on), so that
// the toggle alone brings the sound back.
#include <string>
#include <vector>

#include "app/audio.h"

namespace app {

struct GameSettings {
    using TYPE = AudioController::TYPE;

    // 1 or 0: the volume factor of players of that kind (absent settings: 1).
    static float VolumeFactor(TYPE kind);
    static bool SoundOn(TYPE kind);
    // Stores it and applies it at once to every active volume controller.
    static void SetSoundOn(TYPE kind, bool on);

    static int Theme();  // 0 dark (also while absent or out of range), 1 light, 2 colour-blind safe
    static void SetTheme(int theme);

    static bool DragBackUndoes();  // off unless stored as 1
    static void SetDragBackUndoes(bool on);
    static bool KeepsPathOnLift();  // "keep the path when the finger lifts": off unless stored as 1
    static void SetKeepsPathOnLift(bool on);

    // Forgets the stored level and solved levels of each of these worlds (their save keys), and
    // the application object's chosen world, so that nothing offers to continue it.
    static void ResetProgress(const std::vector<std::string>& worldKeys);
    // Reads the tutorial world into the application object from its first level, with no save
    // key; false when it does not read.
    static bool PrepareTutorial();
};

}  // namespace app
