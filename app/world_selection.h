#pragma once
// The home screen's world buttons and play button, and the tutorial's texts.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/graphics.h"

namespace platform {
class DataFolder;
}
namespace model {
class DataSource;
}

namespace app {

// A world that ships in the data folder: a level file named "<W>x<H>.json".
struct WorldFile {
    std::string fileName;
    int width = 0;
    int height = 0;
    int totalLevels = 0;      // the number of levels in the file; 0 when it does not read
    std::string unavailable;  // why the world cannot be played ("cannot be read", ...); "" when it can
};

// The worlds of the data folder, smallest board first (by cell count, then width). Each file is
// read through `source` (the folder itself when null) to count its levels, once per file version
// (device, inode, size, times) for the run; a file that does not read writes a warning, counts 0
// and is marked unavailable with the reason.
std::vector<WorldFile> ListWorlds(platform::DataFolder& data, model::DataSource* source = nullptr);
// Drops the remembered counts (tests).
void ForgetWorldCounts();

// What the home screen's continue button goes on with: the world last chosen for play (or, in a
// store from before that was remembered, the world the application holds) and where the player
// is in it, read from the store as the world's card reads it.
struct Continuation {
    std::string key;  // the world's save key, "5x5"
    std::string fileName;
    int width = 0;
    int height = 0;
    int index = 0;  // WorldProgress::Position
};
// Nothing when no world was chosen, or the chosen one is not among `worlds` or cannot be played.
std::optional<Continuation> FindContinuation(const std::vector<WorldFile>& worlds);
// Puts the world (read from the data folder unless the application holds it already) and the
// level into the application object; false, with the reason in the log, when it does not read.
bool PrepareContinuation(const Continuation& c);

class WorldController : public platform::Behaviour<WorldController> {
public:
    void Start() override;
    void SetupGUI();
    std::string GetFileName() const;
    void OnClick();
    // The world's level-select screen: the world is read and chosen as for a tap, without a level.
    void OpenLevels();

    int width = 0;
    int height = 0;
    int totalLevels = 0;
    std::string unavailable;  // see WorldFile: the card says so and a tap does nothing
    platform::Ref<platform::TextLabel> levelText;
    int levelIndex = 0;
    std::string key;
    // Read with the index: how many of the levels are solved, and whether the last one is.
    int solvedCount = 0;
    bool complete = false;
    // Shown once the world is complete; may be null.
    platform::Ref<platform::GameObject> completeMark;

private:
    bool Choose();
};

// The level-select screen of the application object's world: one button per level, a level
// solved, current (the first unsolved) or locked beyond it. A solved or current level opens at a
// tap; a locked one stays shut.
class LevelSelect : public platform::Behaviour<LevelSelect> {
public:
    void Awake() override { Refresh(); }
    // Reads the world's progress from the store (also before the scene starts, for its look).
    void Refresh();
    // Opens level `index` of the world in the game scene; false when locked, and then the notice
    // says which level opens it ("Solve level 4 first"), with the refusal sound.
    bool Choose(int index);
    int StateOf(int index) const;  // a WorldProgress::State
    int TotalLevels() const { return total_; }
    int SolvedCount() const { return solved_; }
    int FirstUnsolved() const { return first_; }

    // Scene settings; may be null.
    platform::Ref<platform::TextLabel> lockedNotice;
    platform::Ref<platform::GameObject> lockedPanel;  // shown with the notice (its label's object when null)
    platform::Ref<platform::AudioSource> refusalSound;
    static constexpr double kNoticeSeconds = 2.0;

private:
    platform::Task HideNotice(int generation);
    int noticeGeneration_ = 0;
    std::vector<int> states_;
    int total_ = 0;
    int solved_ = 0;
    int first_ = 0;
};

class PlayButton : public platform::Behaviour<PlayButton> {
public:
    void OnClick();
    platform::Task OnPostClick();

    platform::Ref<platform::UIImage> image;
    std::string iddle;  // sprite names
    std::string tapped;
};

class TutorialManager : public platform::Behaviour<TutorialManager> {
public:
    void Start() override;
    void LateUpdate() override;
    void UpdateGUI();

    platform::Ref<platform::TextLabel> text;
    std::vector<std::string> keys;  // translation key of tutorial level i
    int level = 0;
};

}  // namespace app
