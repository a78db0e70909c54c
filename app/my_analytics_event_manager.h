#pragma once
// Reports moments of play to the analytics service and logs its answer.
#include <string>

#include "app/singleton_behaviour.h"

namespace app {

class MyAnalyticsEventManager : public platform::Behaviour<MyAnalyticsEventManager, SingletonBehaviour<MyAnalyticsEventManager>> {
public:
    void GameStart();
    void LevelStart();
    void LevelComplete();
    void HelpAsked();

private:
    std::string GetSizeString() const;
};

}  // namespace app
