#pragma once
// The application object: lives for the whole run (its object carries DontDestroy), opens the
// encrypted settings store at start-up, chooses between the tutorial and the home screen, and
// holds what every scene shares: the world being played, the level index and the save key.
#include <string>

#include "app/singleton_behaviour.h"
#include "model/world.h"

namespace platform {
class EncryptedSettings;
}

namespace app {

class MyApplication : public platform::Behaviour<MyApplication, SingletonBehaviour<MyApplication>> {
public:
    const model::World& World() const { return world; }
    model::World& World() { return world; }
    void SetWorld(model::World w) { world = std::move(w); }
    int LevelIndex() const { return levelIndex; }
    void SetLevelIndex(int index) { levelIndex = index; }
    // Empty while unset (the tutorial).
    const std::string& SaveKey() const { return saveKey; }
    void SetSaveKey(std::string key) { saveKey = std::move(key); }

    // Reads the level file of that name from the data folder into the world, blocking. A file that
    // cannot be read, or holds a board too large for the screen (board_limits.h), writes an error
    // line naming it and the reason, empties the world and gives false.
    bool LoadData(const std::string& fileName);
    // True while the store has no first-run flag.
    bool IsTutorial() const;
    // At the win, flushed at once: the level joins its world's solved levels, and the next
    // level's index is stored under the save key (nothing after the world's last level; never
    // lower than the stored one, so a replay keeps the progress).
    void RecordWin();
    // After the pause that follows a win: the next index; after the world's last level, the change
    // to the home screen (the index then names the last level again).
    void NextLevel();
    // The save key of the world that a win completed since the last call, once; "" when none.
    std::string TakeCompletedWorld();

    // The start-up sequence.
    void Start() override;

    // The encrypted settings store of the platform (null without one).
    static platform::EncryptedSettings* Store();

    model::World world;
    int levelIndex = 0;
    std::string password;  // never logged
    std::string salt;      // never logged
    std::string saveKey;
    // A scene named on the command line, opened after start-up instead of the tutorial or home.
    std::string firstScene;

private:
    std::string completedWorld_;
};

}  // namespace app
