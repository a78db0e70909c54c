/*
 * Shows and edits the levels of one file: Open reads them into world, and Display redraws the
 * level that index points to. An edit calls Remember while the list is still unchanged, then
 * changes the list and calls Display, which also brings the index back into range. The solver's
 * figures for the shown level are cached in solved_, tied to it by the address of its first cell.
 * A failed load leaves loadError set, which refuses saving, and unsaved changes are found by
 * comparing fingerprints of the list with saved_.
 */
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

// The index counts from 0 and the label from 1: index 4 of 20 levels puts 5 above the line and 20
// below it.
std::string LevelTextFor(int index, int count) {
    return std::to_string(index + 1) + "<br><size=40>______________________________</size><br>" + std::to_string(count);
}

std::string ProgressLine(int i, int n) { return curation::ProgressLine(i, n); }

namespace {

// The paths that reach the fewest turns, a path and its reverse once, where the solver's result
// counts them; "" where it does not.
template <class Result>
std::string AtFewestTurns(const Result& r) {
    // The test is made at compile time, so a Result without fewestTurnsCount still builds. This
    // has to stay in a template, because if constexpr drops the unused branch uncompiled only
    // there.
    if constexpr (requires { r.fewestTurnsCount.Half().ToString(); })
        // One cell: its single path is counted once, not once from each end.
        return r.keptPath.size() == 1 ? r.fewestTurnsCount.ToString() : r.fewestTurnsCount.Half().ToString();
    else
        return "";
}

}  // namespace

std::string LevelBuilder::FolderPath() const {
    // A folder set on the object wins over the engine's data folder service; without either, the
    // working directory is used.
    if (!dataFolder.empty()) return dataFolder;
    if (auto* folder = platform::Engine::Current().Service<platform::DataFolder>()) return folder->Path();
    return ".";
}

std::string LevelBuilder::FilePath() const { return (std::filesystem::path(FolderPath()) / fileName).string(); }

// The pointer leads into the world's vector: inserting, erasing or replacing the list makes it
// invalid, so callers have to copy what they need first.
const Level* LevelBuilder::Current() const {
    const auto& levels = world.Levels();
    if (index < 0 || index >= int(levels.size())) return nullptr;
    return &levels[size_t(index)];
}

// ---- start-up ----

void LevelBuilder::Start() { Open(fileName); }

void LevelBuilder::Open(const std::string& name) {
    // Comes first because a cleaning works on world across frames, and world is replaced below.
    StopAllTasks();
    fileName = name;
    loadError.clear();
    // Emptied before reading, so that after a failed load no levels of the previous file are left
    // under the new name.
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

    // The tool's own state lives in its own file; earlier versions kept it in the game's
    // settings, which is read (never written) when the tool's file has nothing yet.
    platform::Engine& engine = platform::Engine::Current();
    platform::SettingsStore* store = engine.Service<platform::ToolSettings>();
    platform::SettingsStore* old = engine.Service<platform::SettingsStore>();
    auto stored = [&](const char* key) {
        // Decided key by key: the tool's store wins where it has the key, then the old one, so the
        // two values may come from different stores. With neither, the result is null and the
        // member keeps its value.
        return store && store->HasKey(key) ? store : old && old->HasKey(key) ? old : nullptr;
    };
    if (auto* from = stored(kKeepOrderKey)) keepFileOrder = from->GetInt(kKeepOrderKey) != 0;
    // Sorted before the index is checked and shown, because the stored index is a position in the
    // list as it was displayed.
    if (!keepFileOrder) curation::SortNatural(world);
    if (auto* from = stored(kIndexKey)) index = from->GetInt(kIndexKey);
    if (index >= LevelCount() || index < 0) index = 0;
    undo_.clear();
    redo_.clear();
    // The cache is recognised by a cell's address, and a cell of the new file could get the
    // address of a freed one, so old figures must not outlive the old list.
    solved_ = {};
    lastSavedPath.clear();
    // Taken after the sort, so the order made while loading does not count as an unsaved change.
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
    // With no levels n - 1 is -1; the index then settles at 0 and Current() returns null, which
    // leads to the "No levels" branch below.
    if (index < 0) index = 0;
    StoreIndex();

    platform::Engine& engine = platform::Engine::Current();
    platform::GameObject* self = gameObject();
    const play::BoardView view{self, dotTemplate, nullptr, line};
    // The board is cleared before the check for a level, so deleting the last one leaves no dots
    // behind.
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
        // Dots run from 0 to w - 1 across and from 0 down to 1 - h, so this is their middle: a 5 x
        // 4 board gives (2, -1.5).
        background->SetLocalPosition({(float(w) - 1.0f) * 0.5f, (1.0f - float(h)) * 0.5f, 0});
    }
    view.AddDots(level->Cells());
    if (const auto& steps = level->Solution())
        view.ShowSolution(*steps, h);
    else
        view.ClearSolution();
    log::Info("Solution counts: " + std::to_string(level->PossibleSolutions()));
    // Small boards are solved as they are shown, unless the cache already belongs to this level,
    // as after ReplaceShown. Larger ones wait for SolveShown to be called.
    if (level->GetSize() <= kCheckOnShowCells && !ShownSolved()) SolveShown();
    if (levelText) levelText->text = LevelTextFor(index, n);
    if (curveText) curveText->text = "Min curves: " + std::to_string(level->MinCurvesCount());
}

// ---- keys ----

void LevelBuilder::Update() {
    auto* keys = platform::Engine::Current().Service<platform::Keyboard>();
    if (!keys) return;
    using platform::Key;
    // One chain, so a frame runs at most one operation; with several keys pressed at once, the
    // first in this order wins.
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

// The index stays where it is, so the level after the deleted one is shown next; at the end of the
// list Display steps back by one.
void LevelBuilder::DeleteLevel() {
    if (!NeedsLevel("DeleteLevel")) return;
    auto& levels = world.Levels();
    if (index >= 0 && index < int(levels.size())) {
        Remember("delete level " + std::to_string(index + 1));
        levels.erase(levels.begin() + index);
    }
    Display();
}

// ---- undo ----

void LevelBuilder::Remember(std::string what) {
    // The whole list is stored, not a difference, so this must run before the change. A new edit
    // clears redo_, whose lists would no longer follow from the current one, and beyond kUndoDepth
    // the oldest snapshot is dropped.
    undo_.push_back({world.Levels(), index, std::move(what)});
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    redo_.clear();
}

void LevelBuilder::Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    // A cleaning under way works on the list being replaced.
    if (IsCleaning()) StopAllTasks();
    // Undo and redo are the same exchange with the stacks swapped: the top of one stack becomes
    // the list, and the current list goes onto the other under the same name. The caller has to
    // make sure that from is not empty.
    Snapshot s = std::move(from.back());
    from.pop_back();
    to.push_back({std::move(world.Levels()), index, s.what});
    world.Levels() = std::move(s.levels);
    index = s.index;
    Display();
}

const std::string& LevelBuilder::UndoName() const {
    // The function returns a reference, so the empty name has to be an object that outlives the
    // call.
    static const std::string none;
    return undo_.empty() ? none : undo_.back().what;
}

const std::string& LevelBuilder::RedoName() const {
    static const std::string none;
    return redo_.empty() ? none : redo_.back().what;
}

void LevelBuilder::Undo() {
    if (undo_.empty()) {
        log::Warning("Undo: nothing to undo");
        return;
    }
    log::Info("Undo: " + undo_.back().what);
    Restore(undo_, redo_);
}

void LevelBuilder::Redo() {
    if (redo_.empty()) {
        log::Warning("Redo: nothing to redo");
        return;
    }
    log::Info("Redo: " + redo_.back().what);
    Restore(redo_, undo_);
}

int LevelBuilder::MinCurvesRemovalCount() const { return curation::CountBelowMinCurves(world, minCurvesCount); }

int LevelBuilder::MaxSolutionRemovalCount() const { return curation::CountAboveMaxSolutions(world, maxSolutionCount); }

// ---- editing ----

void LevelBuilder::ReplaceShown(model::Level level, const std::string& what) {
    // Solving takes place inside the edit, so boards above this size are stored with the figures
    // they came with and the user is told to solve them. The index must be valid; ToggleWall makes
    // sure of it through Current().
    if (level.GetSize() > kSolveOnEditCells) {
        Remember(what);
        world.Levels()[size_t(index)] = std::move(level);
        solved_ = {};
        log::Warning("Edited without solving (a board past " + std::to_string(kSolveOnEditCells) +
                     " cells): Solve this level, then Solve and store");
        Display();
        return;
    }
    solver::Result r;
    const editing::Figures f = editing::Solve(level, &r);
    editing::Store(level, f);
    // The snapshot still holds the level as it was, because the edited one is put into the list on
    // the next line.
    Remember(what);
    world.Levels()[size_t(index)] = std::move(level);
    // One solve serves the stored figures and the ones shown beside them.
    KeepSolved(*Current(), f, r);
    Display();
}

void LevelBuilder::ToggleWall(editing::Edge edge) {
    const Level* level = Current();
    if (!level) return;
    if (edge.row < 0 || edge.column < 0 || edge.row >= level->Height() || edge.column >= level->Width()) return;
    // Read before the toggle, so that the undo name tells what the click did, such as "wall on at
    // 2-3 right".
    const bool wall = editing::HasWall(*level, edge);
    ReplaceShown(editing::WithWallToggled(*level, edge),
                 std::string(wall ? "wall off" : "wall on") + " at " + std::to_string(edge.row) + "-" +
                     std::to_string(edge.column) + (edge.side == model::kRight ? " right" : " below"));
}

// Returns true only when the click met an edge; without a level, a main camera or an edge nearby
// it changes nothing.
bool LevelBuilder::ClickAt(platform::Vec2 screen) {
    const Level* level = Current();
    const platform::Camera* camera = platform::Camera::Main();
    if (!level || !camera) return false;
    // Rows grow downwards while y grows upwards, so y changes sign below: a click at (2.5, -1) is
    // looked up at column 2.5, row 1.
    const platform::Vec3 local = gameObject()->WorldToLocal(camera->ScreenToWorld(screen));
    // Dots sit at (column, -row) in this object's coordinates.
    const auto edge = editing::EdgeAt(local.x, -local.y, level->Width(), level->Height());
    if (!edge) return false;
    ToggleWall(*edge);
    return true;
}

void LevelBuilder::NewLevel(int width, int height) {
    if (width < 1 || height < 1 || width > curation::kMaxSide || height > curation::kMaxSide) {
        log::Error("New level: a board from 1 x 1 to " + std::to_string(curation::kMaxSide) + " x " +
                   std::to_string(curation::kMaxSide));
        return;
    }
    Level level = editing::NewLevel(width, height);
    if (level.GetSize() <= kSolveOnEditCells)
        editing::Store(level, editing::Solve(level));
    else
        log::Warning("New level not solved (a board past " + std::to_string(kSolveOnEditCells) +
                     " cells): Solve this level, then Solve and store");
    Remember("new level " + std::to_string(width) + " x " + std::to_string(height));
    auto& levels = world.Levels();
    // The new level goes right behind the shown one: with index 4 of 10 levels it lands at 5. The
    // clamp keeps the insertion point inside the list, and an empty list takes it at 0.
    const int at = levels.empty() ? 0 : std::clamp(index + 1, 0, int(levels.size()));
    levels.insert(levels.begin() + at, std::move(level));
    index = at;
    Display();
}

void LevelBuilder::DuplicateLevel() {
    if (!NeedsLevel("DuplicateLevel")) return;
    // The copy is complete before the insert, which may move the vector's storage and with it the
    // level Current() points to.
    Level copy = editing::Duplicate(*Current());
    Remember("duplicate level " + std::to_string(index + 1));
    world.Levels().insert(world.Levels().begin() + index + 1, std::move(copy));
    ++index;
    Display();
}

void LevelBuilder::SolveAndStore() {
    const Level* level = Current();
    if (!level) return;
    const editing::Figures f = editing::Solve(*level);
    if (!f.error.empty()) {
        log::Error("Solve and store: " + f.error);
        return;
    }
    // Figures that already match end here, before Remember, so no undo step is made that would
    // change nothing.
    if (editing::Agrees(*level, f)) return;
    // The figures are written into a copy, so the snapshot taken by Remember still has the old
    // ones.
    Level stored = *level;
    editing::Store(stored, f);
    Remember("solve and store level " + std::to_string(index + 1));
    world.Levels()[size_t(index)] = std::move(stored);
    // The cached agrees flag was worked out against the old stored figures, so the cache is
    // dropped before Display.
    solved_ = {};
    Display();
}

// Sets and stores the preference but does not reorder the open list; the setting is applied by the
// next Open.
void LevelBuilder::SetKeepFileOrder(bool keep) {
    keepFileOrder = keep;
    if (auto* store = platform::Engine::Current().Service<platform::ToolSettings>()) {
        store->SetInt(kKeepOrderKey, keep ? 1 : 0);
        store->Save();
    }
}

std::string LevelBuilder::WindowTitle() const { return (Dirty() ? "* " : "") + fileName + " - dotpath level curation"; }

void LevelBuilder::OnEnable() {
    // The callback captures this, so OnDisable has to unsubscribe it before the object goes away.
    if (auto* touch = platform::Engine::Current().Service<platform::TouchInput>())
        touchToken_ = touch->Subscribe(platform::TouchInput::Event::Up, [this](const platform::Finger& f) {
            // A click, not a drag, and not one that began on a panel.
            const float dx = f.screenPosition.x - f.startScreenPosition.x;
            const float dy = f.screenPosition.y - f.startScreenPosition.y;
            // The limit is a squared distance, 10 units of screen position: a move of 6 and 7
            // gives 85 and is a click, 8 and 7 gives 113 and is a drag. Fingers other than 0 are
            // ignored.
            if (f.id == 0 && !f.startedOverGui && dx * dx + dy * dy < 100) ClickAt(f.screenPosition);
        });
}

void LevelBuilder::OnDisable() {
    // Disabling can happen when there is no engine any more, so it is asked for in the form that
    // may return null.
    auto* engine = platform::Engine::CurrentOrNull();
    auto* touch = engine ? engine->Service<platform::TouchInput>() : nullptr;
    if (touch && touchToken_) touch->Unsubscribe(touchToken_);
    touchToken_ = 0;
}

LevelBuilder::Mark LevelBuilder::MarkOf(const Level& l) {
    // No solution gives 0 and an empty one 1, so the two stay apart. Each step is then folded in,
    // in order: a single step at row 0, column 1 gives 2 * 1000003 + 0 * 131 + 1 = 2000007.
    size_t solution = l.Solution() ? l.Solution()->size() + 1 : 0;
    if (l.Solution())
        for (const model::Coordinates& p : *l.Solution())
            solution = solution * 1000003u + size_t(p.Row()) * 131u + size_t(p.Column());
    return {l.Cells().empty() ? nullptr : l.Cells().front().get(), l.PossibleSolutions(), l.MinCurvesCount(), solution};
}

size_t LevelBuilder::HashOf(const Mark& m) {
    size_t h = std::hash<const void*>()(m.cells);
    for (size_t v : {size_t(m.possibleSolutions), size_t(m.minCurvesCount), m.solution}) h = h * 1000003u ^ v;
    return h;
}

std::vector<LevelBuilder::Mark> LevelBuilder::Fingerprint() const {
    std::vector<Mark> f;
    f.reserve(world.Levels().size());
    // Marks are kept in list order, so sorting or moving levels also counts as a change.
    for (const Level& l : world.Levels()) f.push_back(MarkOf(l));
    return f;
}

// False also covers a level that has not been solved here yet, so it does not mean that the stored
// figures are right.
bool LevelBuilder::KnownToDisagree(const Level& level) const { return disagree_.count(HashOf(MarkOf(level))) > 0; }

bool LevelBuilder::Dirty() const {
    // A different number of levels settles the question without building the fingerprint.
    if (world.Levels().size() != saved_.size()) return true;
    return Fingerprint() != saved_;
}

// True lets the window close. After a failed load saving is refused anyway, so there is nothing to
// ask about; otherwise closeAsked leaves the question to be shown.
bool LevelBuilder::RequestClose() {
    if (!Dirty() || closeConfirmed || !loadError.empty()) return true;
    closeAsked = true;
    return false;
}

bool LevelBuilder::SaveAsFile(const std::string& path) {
    if (!SaveAs(path)) return false;
    const std::filesystem::path p(path);
    // A bare file name has no parent path and is given "."; an empty dataFolder would make
    // FolderPath fall back to the data folder service. SaveAs compared the path with the old name,
    // so the list is marked saved again once the new name is set.
    dataFolder = p.has_parent_path() ? p.parent_path().string() : ".";
    fileName = p.filename().string();
    MarkSaved();
    return true;
}

void LevelBuilder::SolveShown() {
    const Level* level = Current();
    solved_ = {};
    if (!level) return;
    solver::Result r;
    const editing::Figures f = editing::Solve(*level, &r);
    KeepSolved(*level, f, r);
}

// On a solver error only the figures and the message are kept: the counts stay at their defaults
// and disagree_ is left as it was.
void LevelBuilder::KeepSolved(const Level& level, const editing::Figures& figures, const solver::Result& r) {
    solved_ = {};
    solved_.level = level.Cells().empty() ? nullptr : level.Cells().front().get();
    solved_.figures = figures;
    if (!solved_.figures.error.empty()) {
        solved_.error = solved_.figures.error;
        return;
    }
    solved_.directedCount = r.directedCount;
    solved_.saturated = r.saturated;
    solved_.minTurns = r.minTurns;
    solved_.atFewestTurns = AtFewestTurns(r);
    solved_.agrees = editing::Agrees(level, solved_.figures);
    // The set follows the latest solve, so a level that agrees now is taken out again. The key
    // covers the stored figures, so storing new ones gives the level a different key.
    if (solved_.agrees)
        disagree_.erase(HashOf(MarkOf(level)));
    else
        disagree_.insert(HashOf(MarkOf(level)));
}

// Returns the cache only while the shown level still starts with the cell that was solved, so
// moving to another level hides the figures without any reset.
const LevelBuilder::Solved* LevelBuilder::ShownSolved() const {
    const Level* level = Current();
    if (!level || solved_.level == nullptr) return nullptr;
    return !level->Cells().empty() && level->Cells().front().get() == solved_.level ? &solved_ : nullptr;
}

bool LevelBuilder::SaveToFile() { return SaveAs(FilePath()); }

bool LevelBuilder::SaveAs(const std::string& path) {
    // Without this, a file that could not be read would be replaced by the empty world that Open
    // left.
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
    // A copy written to another path leaves the list unsaved as far as its own file is concerned.
    if (path == FilePath()) MarkSaved();
    return true;
}

void LevelBuilder::RemoveMinCurvesCount() {
    Remember("remove levels with fewer than " + std::to_string(minCurvesCount) + " turns");
    curation::RemoveMinCurves(world, minCurvesCount);
    // Removing shifts the positions, so the old index would point at some other level; the view
    // starts from the first one again.
    index = 0;
    Display();
}

void LevelBuilder::RemoveMaxSolutionCount() {
    Remember("remove levels with more than " + std::to_string(maxSolutionCount) + " solutions");
    curation::RemoveMaxSolutions(world, maxSolutionCount);
    index = 0;
    Display();
}

void LevelBuilder::SortByMinCurveAsc() {
    Remember("sort: fewest turns first");
    index = 0;
    curation::SortByMinCurvesAsc(world);
    Display();
}

void LevelBuilder::SortByMinCurveDesc() {
    Remember("sort: most turns first");
    index = 0;
    curation::SortByMinCurvesDesc(world);
    Display();
}

void LevelBuilder::Sort() {
    Remember("sort: natural order");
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
    // Called once for the whole cleaning, so a single undo brings back everything it removes, even
    // though the work is spread over many frames.
    Remember("clear same solutions");
    using Clock = std::chrono::steady_clock;
    index = 0;
    // The cleaner works on world from frame to frame, which is why Open and Restore stop the tasks
    // before they replace the list.
    curation::SameSolutionCleaner cleaner(world);
    auto began = Clock::now();
    // Read once, so a changed cleanBudgetMs takes effect with the next cleaning.
    const double budget = cleanBudgetMs;
    std::function<bool()> overBudget;
    // The lambda refers to began itself, so setting the clock anew in each round of the loop
    // renews the budget. With a budget of 0 or less the function stays empty, and the cleaner is
    // given no time limit.
    if (budget > 0)
        overBudget = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - began).count() > budget; };
    for (;;) {
        began = Clock::now();
        curation::SameSolutionCleaner::Progress p = cleaner.Step(overBudget);
        if (p.complete) {
            log::Info("Clean Complete");
            // The board is redrawn only at the end, not after each step, and the index is brought
            // back into range for the shorter list.
            Display();
            co_return;
        }
        if (p.stepped) log::Info(ProgressLine(p.step, p.count));
        // Hands control back to the engine until the next frame, so the tool goes on drawing and
        // taking input while the cleaning runs.
        co_await platform::NextFrame();
    }
}

}  // namespace tools
