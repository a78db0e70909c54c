#pragma once
// The services a platform gives the game, owned by the platform and registered on the engine
// (Engine::Service<T>()).
#include <memory>
#include <string>

#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/data_folder.h"
#include "platform/encrypted_settings.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/screen.h"
#include "platform/settings_store.h"

namespace platform {

// What the command line sets for either platform.
struct Options {
    std::string dataDir;  // read-only data folder; empty: the installed one next to the executable
    std::string prefDir;  // settings folder; empty: the per-user folder
    bool headless = false;
    double seconds = 0;  // quit normally after this much game time; 0: never
    bool autoplay = false;
    std::string screenshot;  // PNG written when quitting
    std::string logFile;
    std::string startScene;  // empty: the first scene of the list
};

// Records the addresses it was asked to open (headless).
class RecordingSystem : public System {
public:
    bool OpenUrl(const std::string& url) override {
        if (!IsWebAddress(url)) return false;
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

struct Services {
    Screen screen;
    Keyboard keyboard;
    TouchInput touch;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ToolSettings> toolSettings;
    std::unique_ptr<EncryptedSettings> secure;
    std::unique_ptr<System> system;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Localisation> localisation;

    // Creates the settings stores over "<prefDir>/settings.txt" (and the tools' over
    // "<prefDir>/tools.txt"), the data folder, the analytics
    // service over "<prefDir>/events.jsonl" and the localisation service (language from the
    // environment's locales; a platform that knows the system's list loads it again).
    void OpenFolders(const std::string& dataDir, const std::string& prefDir);
    // Registers every service on the engine and installs the touch dispatch.
    void Install(Engine& engine);
    // Flushes what was written without a save (called on a normal quit).
    void Shutdown();
};

// The settings file's name inside the settings folder.
inline constexpr const char kSettingsFileName[] = "settings.txt";
// The authoring tools' state file beside it.
inline constexpr const char kToolSettingsFileName[] = "tools.txt";

}  // namespace platform
