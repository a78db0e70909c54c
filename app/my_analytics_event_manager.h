#pragma once
// Reports moments of play to the analytics service and logs its answer.
#include <string>

#include "app/singleton_behaviour.h"

namespace app {

class MyAnalyticsEventManager
    : public platform::Behaviour<MyAnalyticsEventManager, SingletonBehaviour<MyAnalyticsEventManager>> {
public:
    void GameStart();
    void LevelStart();
    void LevelComplete();
    void HelpAsked();
    // The same events for a board that is no level of the application's world (endless and daily
    // play): the caller names the board's size text and the mode, sent beside "world".
    void LevelStart(const std::string& world, const std::string& mode);
    void LevelComplete(const std::string& world, const std::string& mode);
    void HelpAsked(const std::string& world, const std::string& mode);

private:
    std::string GetSizeString() const;
};

}  // namespace app
