#include "app/my_analytics_event_manager.h"

#include "app/my_application.h"
#include "platform/analytics.h"
#include "platform/core/log.h"

namespace app {

namespace {

platform::AnalyticsResult Send(const char* event, platform::AnalyticsParameters parameters) {
    platform::Analytics* service = platform::Engine::Current().Service<platform::Analytics>();
    if (!service) return platform::AnalyticsResult::NotInitialized;
    return service->CustomEvent(event, parameters);
}

void Report(const char* prefix, platform::AnalyticsResult result) {
    platform::log::Info(std::string(prefix) + platform::ResultName(result));
}

}  // namespace

void MyAnalyticsEventManager::GameStart() {
    platform::Analytics* service = platform::Engine::Current().Service<platform::Analytics>();
    auto result = service ? service->GameStart({}) : platform::AnalyticsResult::NotInitialized;
    Report("Game Start Sent - Result: ", result);
}

void MyAnalyticsEventManager::LevelStart() {
    Report("Level Start Sent - Result: ", Send("level_start", {{"world", GetSizeString()}}));
}

void MyAnalyticsEventManager::LevelComplete() {
    Report("Level Complete Sent - Result: ", Send("level_complete", {{"world", GetSizeString()}}));
}

void MyAnalyticsEventManager::HelpAsked() {
    Report("Help Asked Sent - Result: ", Send("asked", {{"world", GetSizeString()}}));
}

void MyAnalyticsEventManager::LevelStart(const std::string& world, const std::string& mode) {
    Report("Level Start Sent - Result: ", Send("level_start", {{"world", world}, {"mode", mode}}));
}

void MyAnalyticsEventManager::LevelComplete(const std::string& world, const std::string& mode) {
    Report("Level Complete Sent - Result: ", Send("level_complete", {{"world", world}, {"mode", mode}}));
}

void MyAnalyticsEventManager::HelpAsked(const std::string& world, const std::string& mode) {
    Report("Help Asked Sent - Result: ", Send("asked", {{"world", world}, {"mode", mode}}));
}

std::string MyAnalyticsEventManager::GetSizeString() const {
    // The callers send level events only while a level is laid out; an index outside the world
    // still gives a text rather than a crash.
    const MyApplication* application = MyApplication::Instance();
    if (!application) return "";
    const auto& levels = application->World().Levels();
    int i = application->LevelIndex();
    if (i < 0 || i >= int(levels.size())) return "";
    const model::Level& level = levels[size_t(i)];
    return std::to_string(level.Width()) + "x" + std::to_string(level.Height());
}

}  // namespace app
