#include "platform/services.h"

#include <filesystem>

#include "platform/core/log.h"

namespace platform {

void Services::OpenFolders(const std::string& dataDir, const std::string& prefDir) {
    if (!data) data = std::make_unique<DataFolder>(dataDir);
    std::error_code ec;
    if (!prefDir.empty()) std::filesystem::create_directories(prefDir, ec);
    settings = std::make_unique<SettingsStore>(std::filesystem::path(prefDir) / kSettingsFileName);
    settings->ClaimFile();
    toolSettings = std::make_unique<ToolSettings>(std::filesystem::path(prefDir) / kToolSettingsFileName);
    secure = std::make_unique<EncryptedSettings>(*settings);
    analytics = std::make_unique<Analytics>(std::filesystem::path(prefDir) / kAnalyticsFileName);
    localisation = std::make_unique<Localisation>();
    localisation->Load(*data, Localisation::LocalesFromEnvironment());
}

void Services::Install(Engine& engine) {
    engine.SetService<Screen>(&screen);
    engine.SetService<Keyboard>(&keyboard);
    engine.SetService<TouchInput>(&touch);
    if (audio) engine.SetService<AudioBackend>(audio.get());
    if (data) engine.SetService<DataFolder>(data.get());
    if (settings) engine.SetService<SettingsStore>(settings.get());
    if (toolSettings) engine.SetService<ToolSettings>(toolSettings.get());
    if (secure) engine.SetService<EncryptedSettings>(secure.get());
    if (system) engine.SetService<System>(system.get());
    if (analytics) engine.SetService<Analytics>(analytics.get());
    if (localisation) engine.SetService<Localisation>(localisation.get());
    engine.AddHook(Engine::Hook::BeforeUpdate, [this] { touch.Dispatch(); });
}

void Services::Shutdown() {
    if (settings && !settings->Save()) log::Error("Settings could not be saved on exit");
}

}  // namespace platform
