#pragma once
// The test platform: a virtual clock, scripted fingers and keys, silent audio that still knows
// clip lengths, settings in a temp folder (or the given one), and the drawn state kept on the
// components for tests to assert on.
#include <string>

#include "platform/core/engine.h"
#include "platform/draw/draw_list.h"
#include "platform/services.h"

namespace headless {

class HeadlessPlatform {
public:
    // Settings go to a fresh temporary folder unless prefDir is given; the data folder is
    // dataDir, or the source tree's data/ when empty.
    explicit HeadlessPlatform(platform::Engine& engine, std::string dataDir = "", std::string prefDir = "");
    ~HeadlessPlatform();

    platform::Services& Services() { return services_; }
    platform::SilentAudio& Audio() { return *audio_; }
    platform::RecordingSystem& System() { return *system_; }
    const std::string& PrefDir() const { return prefDir_; }
    // "<temp>/dotpath-prefs-<pid>-XXXXXX": the pattern of the settings folder a run without one
    // makes; folders of ended runs are removed when the next run starts.
    static std::filesystem::path TempPrefPattern(long pid);

    // One frame of `seconds`: this frame's input becomes current, then the engine ticks.
    void Frame(double seconds);

    // Scripted input for the next frame. Finger positions are world points at depth 0, turned
    // into screen pixels through the main camera; the *Screen forms take pixels.
    void FingerDown(int id, platform::Vec2 world);
    void FingerMove(int id, platform::Vec2 world);
    void FingerUp(int id, platform::Vec2 world);
    void FingerDownScreen(int id, platform::Vec2 screen) { services_.touch.TouchBegan(id, screen); }
    void FingerMoveScreen(int id, platform::Vec2 screen) { services_.touch.TouchMoved(id, screen); }
    void FingerUpScreen(int id, platform::Vec2 screen) { services_.touch.TouchEnded(id, screen); }
    // A key that goes down and is released within the next frame.
    void TapKey(platform::Key key);
    // Taps the centre of the first active button whose object has this name; false if none.
    bool TapButton(const std::string& objectName);
    platform::Vec2 WorldToScreen(platform::Vec2 world) const;
    // What a screen would draw now, in draw order: the list the real platform turns into pixels.
    draw::DrawList BuildDrawList() const;

private:
    platform::Engine& engine_;
    platform::Services services_;
    platform::SilentAudio* audio_ = nullptr;
    platform::RecordingSystem* system_ = nullptr;
    std::string prefDir_;
    bool ownsPrefDir_ = false;
};

}  // namespace headless
