#include "tools/level_builder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>

#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/data_folder.h"
#include "platform/input.h"
#include "platform/settings_store.h"
#include "play/board_view.h"
#include "tools/batch/curation.h"
#include "tools/batch/solver_bridge.h"

namespace tools {
namespace log = platform::log;
using model::Level;

std::string LevelTextFor(int index, int count) {
    return std::to_string(index + 1) + "<br><size=40>______________________________</size><br>" + std::to_string(count);
}

std::string ProgressLine(int i, int n) { return curation::ProgressLine(i, n); }

namespace {

// The paths that reach the fewest turns, a path and its reverse once, where the solver's result
// counts them; "" where it does not.
template <class Result>
std::string AtFewestTurns(const Result& r) {
    if constexpr (requires { r.fewestTurnsCount.Half().ToString(); })
        // One cell: its single path is counted once, not once from each end.
        return r.keptPath.size() == 1 ? r.fewestTurnsCount.ToString() : r.fewestTurnsCount.Half().ToString();
    else
        return "";
}

}  // namespace

std::string LevelBuilder::FolderPath() const {
    if (!dataFolder.empty()) return dataFolder;
    if (auto* folder = platform::Engine::Current().Service<platform::DataFolder>()) return folder->Path();
    return ".";
}

std::string LevelBuilder::FilePath() const { return (std::filesystem::path(FolderPath()) / fileName).string(); }

const Level* LevelBuilder::Current() const {
    const auto& levels = world.Levels();
    if (index < 0 || index >= int(levels.size())) return nullptr;
    return &levels[size_t(index)];
}

// ---- start-up ----

void LevelBuilder::Start() { Open(fileName); }

void LevelBuilder::Open(const std::string& name) {
    StopAllTasks();
    fileName = name;
    loadError.clear();
    world = model::World();
    // The tool runs where the data folder is a plain writable folder: an ordinary file read.
    model::FileText file = platform::DataFolder::ReadDiskFile(FilePath());
    if (!file.found) {
        loadError = file.error.empty() ? "cannot read " + FilePath() : file.error;
    } else {
        model::LoadResult read = model::ParseWorld(file.text, fileName);
        for (const std::string& warning : read.warnings) log::Warning(warning);
        if (!read.ok())
            loadError = read.error;
        else if (std::string size = curation::CheckSizes(*read.world); !size.empty())
            loadError = FilePath() + ": " + size;
        else
            world = std::move(*read.world);
    }
    if (!loadError.empty()) log::Error("Level file not read, saving is refused: " + loadError);

    curation::SortNatural(world);
    platform::Engine& engine = platform::Engine::Current();
    if (auto* store = engine.Service<platform::ToolSettings>(); store && store->HasKey(kIndexKey))
        index = store->GetInt(kIndexKey);
    else if (auto* old = engine.Service<platform::SettingsStore>(); old && old->HasKey(kIndexKey))
        index = old->GetInt(kIndexKey);  // where earlier versions kept it; read, never written
    if (index >= LevelCount() || index < 0) index = 0;
    deleted_.clear();
    lastSavedPath.clear();
    MarkSaved();
    Display();
}

// ---- display ----

void LevelBuilder::StoreIndex() {
    if (auto* store = platform::Engine::Current().Service<platform::ToolSettings>()) {
        store->SetInt(kIndexKey, index);
        store->Save();
    }
}

void LevelBuilder::Display() {
    const int n = LevelCount();
    // Deleting the last level leaves the index one past the end: show the new last level.
    if (index >= n) index = n - 1;
    if (index < 0) index = 0;
    StoreIndex();

    platform::Engine& engine = platform::Engine::Current();
    platform::GameObject* self = gameObject();
    const play::BoardView view{self, dotTemplate, nullptr, line};
    view.Clear();

    const Level* level = Current();
    if (!level) {
        view.ClearSolution();
        if (levelText) levelText->text = "No levels";
        if (curveText) curveText->text = "";
        log::Info("No levels");
        return;
    }
    const int w = level->Width(), h = level->Height();
    view.Place(w, h);
    if (framing) framing->Frame(float(w), float(h));

    if (backgroundTemplate) {
        platform::GameObject* background = engine.Instantiate(*backgroundTemplate, self);
        if (auto* picture = background->GetComponent<platform::Picture>()) picture->size = {float(w), float(h)};
        background->SetLocalPosition({(float(w) - 1.0f) * 0.5f, (1.0f - float(h)) * 0.5f, 0});
    }
    view.AddDots(level->Cells());
    if (const auto& steps = level->Solution())
        view.ShowSolution(*steps, h);
    else
        view.ClearSolution();
    log::Info("Solution counts: " + std::to_string(level->PossibleSolutions()));
    if (levelText) levelText->text = LevelTextFor(index, n);
    if (curveText) curveText->text = "Min curves: " + std::to_string(level->MinCurvesCount());
}

// ---- keys ----

void LevelBuilder::Update() {
    auto* keys = platform::Engine::Current().Service<platform::Keyboard>();
    if (!keys) return;
    using platform::Key;
    if (keys->GetKeyDown(Key::Right))
        NextLevel();
    else if (keys->GetKeyDown(Key::Left))
        PrevLevel();
    else if (keys->GetKeyDown(Key::Delete))
        DeleteLevel();
    else if (keys->GetKeyDown(Key::Return))
        SaveToFile();
    else if (keys->GetKeyDown(Key::Space))
        ToggleLine();
}

void LevelBuilder::ToggleLine() {
    if (line) line->gameObject()->SetActive(!line->gameObject()->ActiveSelf());
}

bool LevelBuilder::LineVisible() const { return line && line->gameObject()->ActiveSelf(); }

// ---- operations ----

bool LevelBuilder::NeedsLevel(const char* operation) const {
    if (LevelCount() > 0) return true;
    log::Warning(std::string(operation) + ": No levels");
    return false;
}

void LevelBuilder::NextLevel() {
    if (index >= LevelCount() - 1) {
        log::Error("Index Out of Bounds!");
        return;
    }
    ++index;
    Display();
}

void LevelBuilder::PrevLevel() {
    if (index <= 0) {
        log::Error("Index Out of Bounds!");
        return;
    }
    --index;
    Display();
}

void LevelBuilder::DeleteLevel() {
    if (!NeedsLevel("DeleteLevel")) return;
    auto& levels = world.Levels();
    if (index >= 0 && index < int(levels.size())) {
        deleted_.emplace_back(index, std::move(levels[size_t(index)]));
        levels.erase(levels.begin() + index);
    }
    Display();
}

void LevelBuilder::UndoDelete() {
    if (deleted_.empty()) {
        log::Warning("UndoDelete: nothing deleted to bring back");
        return;
    }
    auto [at, level] = std::move(deleted_.back());
    deleted_.pop_back();
    auto& levels = world.Levels();
    at = std::clamp(at, 0, int(levels.size()));
    levels.insert(levels.begin() + at, std::move(level));
    index = at;
    Display();
}

std::vector<const model::Cell*> LevelBuilder::Fingerprint() const {
    // A level's cells are shared by its copies: the first cell names a level, so the list of
    // them changes with every removal, insertion and reordering.
    std::vector<const model::Cell*> f;
    f.reserve(world.Levels().size());
    for (const Level& l : world.Levels()) f.push_back(l.Cells().empty() ? nullptr : l.Cells().front().get());
    return f;
}

bool LevelBuilder::Dirty() const {
    if (world.Levels().size() != saved_.size()) return true;
    return Fingerprint() != saved_;
}

bool LevelBuilder::RequestClose() {
    if (!Dirty() || closeConfirmed || !loadError.empty()) return true;
    closeAsked = true;
    return false;
}

bool LevelBuilder::SaveAsFile(const std::string& path) {
    if (!SaveAs(path)) return false;
    const std::filesystem::path p(path);
    dataFolder = p.has_parent_path() ? p.parent_path().string() : ".";
    fileName = p.filename().string();
    MarkSaved();
    return true;
}

void LevelBuilder::SolveShown() {
    const Level* level = Current();
    solved_ = {};
    if (!level) return;
    solved_.level = level->Cells().empty() ? nullptr : level->Cells().front().get();
    const solver::Method method = solver::Method::Auto;
    if (std::string limit = SolverLimit(level->Width(), level->Height(), method); !limit.empty()) {
        solved_.error = limit;
        return;
    }
    solver::Result r;
    try {
        r = solver::SolveAll(BoardOf(*level), method);
    } catch (const std::exception& e) {
        solved_.error = e.what();
        return;
    }
    solved_.directedCount = r.directedCount;
    solved_.saturated = r.saturated;
    solved_.minTurns = r.minTurns;
    solved_.atFewestTurns = AtFewestTurns(r);
}

const LevelBuilder::Solved* LevelBuilder::ShownSolved() const {
    const Level* level = Current();
    if (!level || solved_.level == nullptr) return nullptr;
    return !level->Cells().empty() && level->Cells().front().get() == solved_.level ? &solved_ : nullptr;
}

bool LevelBuilder::SaveToFile() { return SaveAs(FilePath()); }

bool LevelBuilder::SaveAs(const std::string& path) {
    if (!loadError.empty()) {
        log::Error("Saving refused, the level file was not read: " + loadError);
        return false;
    }
    if (std::string error = platform::DataFolder::WriteFileAtomic(path, model::WriteWorld(world)); !error.empty()) {
        log::Error("Levels not saved: " + error);
        return false;
    }
    log::Info("Saved to file!");
    lastSavedPath = path;
    if (path == FilePath()) MarkSaved();
    return true;
}

void LevelBuilder::RemoveMinCurvesCount() {
    deleted_.clear();
    curation::RemoveMinCurves(world, minCurvesCount);
    index = 0;
    Display();
}

void LevelBuilder::RemoveMaxSolutionCount() {
    deleted_.clear();
    curation::RemoveMaxSolutions(world, maxSolutionCount);
    index = 0;
    Display();
}

void LevelBuilder::SortByMinCurveAsc() {
    deleted_.clear();
    index = 0;
    curation::SortByMinCurvesAsc(world);
    Display();
}

void LevelBuilder::SortByMinCurveDesc() {
    deleted_.clear();
    index = 0;
    curation::SortByMinCurvesDesc(world);
    Display();
}

void LevelBuilder::Sort() {
    deleted_.clear();
    index = 0;
    curation::SortNatural(world);
    Display();
}

// ---- cleaning ----

void LevelBuilder::ClearSameSolutions() {
    if (IsCleaning()) {
        log::Warning("Cleaning started again from the beginning");
        StopAllTasks();
    }
    StartTask(CleanTask(cleaning_.p));
}

platform::Task LevelBuilder::CleanTask(std::shared_ptr<int> token) {
    // Held by a local, so it is let go the moment the task ends, not when its frame is freed.
    const auto held = std::move(token);
    deleted_.clear();
    using Clock = std::chrono::steady_clock;
    index = 0;
    curation::SameSolutionCleaner cleaner(world);
    auto began = Clock::now();
    const double budget = cleanBudgetMs;
    std::function<bool()> overBudget;
    if (budget > 0)
        overBudget = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - began).count() > budget; };
    for (;;) {
        began = Clock::now();
        curation::SameSolutionCleaner::Progress p = cleaner.Step(overBudget);
        if (p.complete) {
            log::Info("Clean Complete");
            Display();
            co_return;
        }
        if (p.stepped) log::Info(ProgressLine(p.step, p.count));
        co_await platform::NextFrame();
    }
}

}  // namespace tools
