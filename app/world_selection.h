#pragma once
// The home screen's world buttons and play button, and the tutorial's texts.
#include <string>
#include <vector>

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
    int totalLevels = 0;  // the number of levels in the file; 0 when it does not read
    std::string unavailable;  // why the world cannot be played ("cannot be read", ...); "" when it can
};

// The worlds of the data folder, smallest board first (by cell count, then width). Each file is
// read through `source` (the folder itself when null) to count its levels, once per file version
// (device, inode, size, times) for the run; a file that does not read writes a warning, counts 0
// and is marked unavailable with the reason.
std::vector<WorldFile> ListWorlds(platform::DataFolder& data, model::DataSource* source = nullptr);
// Drops the remembered counts (tests).
void ForgetWorldCounts();

class WorldController : public platform::Behaviour<WorldController> {
public:
    void Start() override;
    void SetupGUI();
    std::string GetFileName() const;
    void OnClick();

    int width = 0;
    int height = 0;
    int totalLevels = 0;
    std::string unavailable;  // see WorldFile: the card says so and a tap does nothing
    platform::Ref<platform::TextLabel> levelText;
    int levelIndex = 0;
    std::string key;

};

class PlayButton : public platform::Behaviour<PlayButton> {
public:
    void OnClick();
    platform::Task OnPostClick();

    platform::Ref<platform::UIImage> image;
    std::string iddle;   // sprite names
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
