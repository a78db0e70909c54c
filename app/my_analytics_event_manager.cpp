#include "app/my_analytics_event_manager.h"

// Placeholder bodies; the real ones come with the analytics work.
namespace app {
void MyAnalyticsEventManager::GameStart() {}
void MyAnalyticsEventManager::LevelStart() {}
void MyAnalyticsEventManager::LevelComplete() {}
void MyAnalyticsEventManager::HelpAsked() {}
std::string MyAnalyticsEventManager::GetSizeString() const { return ""; }
}  // namespace app
