#include "app/world_selection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/board_limits.h"
#include "app/costanti.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "app/world_progress.h"
#include "model/data_loader.h"
#include "platform/audio.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/encrypted_settings.h"
#include "platform/localisation.h"

namespace app {

namespace {

// What a world file held when it was last read, and the file version that was read.
struct Count {
    bool versioned = false;
    struct stat version {};
    int totalLevels = 0;
    std::string unavailable;
};

bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::map<std::string, Count>& Counts() {
    static std::map<std::string, Count> counts;
    return counts;
}

Count CountLevels(model::DataSource& source, const std::string& fileName) {
    Count c;
    model::LoadResult read = model::DataLoader::LoadData(source, fileName);
    if (!read.world) {
        platform::log::Warning("World file not read: " + read.error);
        c.unavailable =
            read.error.find("not found") != std::string::npos || read.error.find("cannot") != std::string::npos
                ? "cannot be read"
            : read.error.find(": level ") != std::string::npos ? "broken board"
                                                               : "damaged file";
    } else if (std::string reason = UnplayableReason(*read.world); !reason.empty()) {
        platform::log::Warning("World file not playable: " + fileName + ": " + reason);
        c.unavailable = "board too large";
    } else if (read.world->Levels().empty()) {
        c.unavailable = "no levels";
    }
    if (read.world) c.totalLevels = int(read.world->Levels().size());
    return c;
}

}  // namespace

std::vector<WorldFile> ListWorlds(platform::DataFolder& data, model::DataSource* source) {
    std::vector<WorldFile> out;
    for (const std::string& name : data.List(".json")) {
        // Only "<W>x<H>.json": the tutorial and the generator's "<W>x<H>-<walls>.json" are not worlds.
        unsigned w = 0, h = 0;
        if (std::sscanf(name.c_str(), "%3ux%3u", &w, &h) != 2 || w == 0 || h == 0) continue;
        if (name != std::to_string(w) + "x" + std::to_string(h) + ".json") continue;
        out.push_back({name, int(w), int(h), 0, ""});
    }
    std::sort(out.begin(), out.end(), [](const WorldFile& a, const WorldFile& b) {
        if (a.width * a.height != b.width * b.height) return a.width * a.height < b.width * b.height;
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    model::DataSource& reader = source ? *source : data;
    for (WorldFile& world : out) {
        // A file is counted once per version: big worlds must not slow every visit home.
        const std::string path = data.Join(world.fileName);
        struct stat now {};
        const bool versioned = ::stat(path.c_str(), &now) == 0;
        auto it = Counts().find(path);
        if (!versioned || it == Counts().end() || !it->second.versioned || !SameVersion(it->second.version, now)) {
            Count c = CountLevels(reader, world.fileName);
            c.versioned = versioned;
            c.version = now;
            it = Counts().insert_or_assign(path, std::move(c)).first;
        }
        world.totalLevels = it->second.totalLevels;
        world.unavailable = it->second.unavailable;
    }
    return out;
}

void ForgetWorldCounts() { Counts().clear(); }

std::optional<Continuation> FindContinuation(const std::vector<WorldFile>& worlds) {
    platform::EncryptedSettings* store = MyApplication::Store();
    MyApplication* application = MyApplication::HasLiveInstance() ? MyApplication::Instance() : nullptr;
    if (!store) return std::nullopt;
    std::string key = WorldProgress::LastChosen(*store);
    if (key.empty() && application && !application->World().Levels().empty()) key = application->SaveKey();
    if (key.empty()) return std::nullopt;
    for (const WorldFile& w : worlds) {
        if (std::to_string(w.width) + "x" + std::to_string(w.height) != key) continue;
        if (!w.unavailable.empty() || w.totalLevels <= 0) return std::nullopt;
        const int index = WorldProgress::Read(*store, key, w.totalLevels).Position();
        return Continuation{key, w.fileName, w.width, w.height, index};
    }
    return std::nullopt;
}

bool PrepareContinuation(const Continuation& c) {
    MyApplication* application = MyApplication::HasLiveInstance() ? MyApplication::Instance() : nullptr;
    if (!application) return false;
    if (application->SaveKey() != c.key || application->World().Levels().empty()) {
        if (!application->LoadData(c.fileName)) return false;
        application->SetSaveKey(c.key);
    }
    application->SetLevelIndex(c.index);
    return true;
}

// WorldController -------------------------------------------------------------------------------

void WorldController::Start() {
    key = std::to_string(width) + "x" + std::to_string(height);
    // Written without a save: the next flush (a won level, the quit) takes them along.
    if (platform::EncryptedSettings* store = MyApplication::Store()) {
        if (!store->HasKey(Costanti::FIRST_TIME_PLAY)) store->SetInt(Costanti::FIRST_TIME_PLAY, 1);
        if (!store->HasKey(key)) store->SetInt(key, 0);
        levelIndex = store->GetInt(key);
        WorldProgress progress = WorldProgress::Read(*store, key, totalLevels);
        solvedCount = progress.SolvedCount();
        complete = progress.Complete();
    }
    if (completeMark) completeMark->SetActive(complete && unavailable.empty());
    SetupGUI();
}

void WorldController::SetupGUI() {
    if (!levelText) return;
    if (!unavailable.empty()) {
        levelText->text = platform::Localisation::Current().Get("home.unavailable", "Unavailable") + ": " + unavailable;
        return;
    }
    // Stored progress is whatever the file says, up to INT_MAX: shown without overflowing.
    levelText->text = std::to_string(static_cast<long long>(levelIndex) + 1) + " / " + std::to_string(totalLevels);
}

std::string WorldController::GetFileName() const {
    return std::to_string(width) + "x" + std::to_string(height) + ".json";
}

bool WorldController::Choose() {
    if (!unavailable.empty()) {
        platform::log::Warning("World not available: " + GetFileName() + ": " + unavailable);
        return false;
    }
    MyApplication* application = MyApplication::Instance();
    if (!application) return false;
    application->SetLevelIndex(levelIndex);
    application->LoadData(GetFileName());
    application->SetSaveKey(key);
    return true;
}

void WorldController::OnClick() {
    if (!Choose()) return;
    if (platform::EncryptedSettings* store = MyApplication::Store()) WorldProgress::NoteChosen(*store, key);
    if (SceneLoader* loader = SceneLoader::Find())
        loader->LoadSceneAsync(Costanti::GAME_SCENE);
    else
        platform::log::Error(std::string("No scene loader in this scene: cannot open ") + Costanti::GAME_SCENE);
}

void WorldController::OpenLevels() {
    if (!Choose()) return;
    if (SceneLoader* loader = SceneLoader::Find()) loader->LoadSceneAsync(Costanti::LEVEL_SELECT_SCENE);
}

// LevelSelect -----------------------------------------------------------------------------------

void LevelSelect::Refresh() {
    MyApplication* application = MyApplication::HasLiveInstance() ? MyApplication::Instance() : nullptr;
    platform::EncryptedSettings* store = application ? MyApplication::Store() : nullptr;
    total_ = application ? int(application->World().Levels().size()) : 0;
    states_.assign(size_t(total_), int(WorldProgress::State::Locked));
    if (!store || application->SaveKey().empty()) return;
    WorldProgress progress = WorldProgress::Read(*store, application->SaveKey(), total_);
    for (int i = 0; i < total_; ++i) states_[size_t(i)] = int(progress.StateOf(i));
    solved_ = progress.SolvedCount();
    first_ = progress.FirstUnsolved();
}

int LevelSelect::StateOf(int index) const {
    return index >= 0 && index < total_ ? states_[size_t(index)] : int(WorldProgress::State::Locked);
}

bool LevelSelect::Choose(int index) {
    if (StateOf(index) == int(WorldProgress::State::Locked)) {
        platform::log::Info("Level locked: " + std::to_string(index + 1));
        if (lockedNotice) {
            std::string text = platform::Localisation::Current().Get("levels.locked", "Solve level # first");
            const std::string level = std::to_string(first_ + 1);
            if (size_t at = text.find('#'); at != std::string::npos) text.replace(at, 1, level);
            lockedNotice->text = text;
            (lockedPanel ? lockedPanel.get() : lockedNotice->gameObject())->SetActive(true);
            StartTask(HideNotice(++noticeGeneration_));
        }
        if (refusalSound) refusalSound->Play();
        return false;
    }
    MyApplication* application = MyApplication::Instance();
    SceneLoader* loader = SceneLoader::Find();
    if (!application || !loader || loader->ChangeUnderWay()) return false;
    application->SetLevelIndex(index);
    if (platform::EncryptedSettings* store = MyApplication::Store())
        WorldProgress::NoteChosen(*store, application->SaveKey());
    loader->LoadSceneAsync(Costanti::GAME_SCENE);
    return true;
}

platform::Task LevelSelect::HideNotice(int generation) {
    co_await platform::WaitSeconds(kNoticeSeconds);
    if (generation != noticeGeneration_ || !lockedNotice) co_return;
    (lockedPanel ? lockedPanel.get() : lockedNotice->gameObject())->SetActive(false);
}

// PlayButton ------------------------------------------------------------------------------------

void PlayButton::OnClick() {
    if (!Enabled()) return;  // already on its way
    StartTask(OnPostClick());
}

platform::Task PlayButton::OnPostClick() {
    SetEnabled(false);
    if (image) image->sprite = tapped;
    if (SceneLoader* loader = SceneLoader::Find()) co_await loader->ChangeScene(Costanti::GAME_SCENE);
}

// TutorialManager -------------------------------------------------------------------------------

void TutorialManager::Start() { UpdateGUI(); }

void TutorialManager::LateUpdate() {
    MyApplication* application = MyApplication::Instance();
    if (application && application->LevelIndex() != level) {
        level = application->LevelIndex();
        UpdateGUI();
    }
}

void TutorialManager::UpdateGUI() {
    if (!text) return;
    static const std::string kNoKey;
    const std::string& k = level >= 0 && level < int(keys.size()) ? keys[size_t(level)] : kNoKey;
    platform::Localisation::Current().SetTranslationKey(*text, k);
}

}  // namespace app
