#pragma once
// The level curation tool's scene component: opens one level file, shows one level at a time with
// its solution and numbers, and lets the designer step through, delete, filter, sort and clean the
// levels (removing every level whose solution repeats an earlier one's up to mirror images, turns
// and direction), and write the list back.
//
// Keys, read every frame, only the first of them that went down acts: Right NextLevel, Left
// PrevLevel, Delete DeleteLevel, Return SaveToFile, Space shows or hides the solution line.
//
// Besides, the window edits boards (a click on an edge between two dots puts a wall there or
// takes it away, new and duplicated levels), and every change of the list can be undone.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/world.h"
#include "platform/core/engine.h"
#include "platform/graphics.h"
#include "tools/batch/editing.h"
#include "tools/batch/run_token.h"
#include "tools/board_framing.h"

namespace tools {

class LevelBuilder : public platform::Behaviour<LevelBuilder> {
public:
    static constexpr const char kIndexKey[] = "BuilderIndex";

    // ---- scene settings ----
    int index = 0;  // start value when nothing is stored
    std::string fileName = "5x5.json";
    platform::GameObject* dotTemplate = nullptr;         // carries a play::Dot
    platform::GameObject* backgroundTemplate = nullptr;  // carries a Picture sized in board units
    platform::Ref<platform::TextLabel> levelText;
    platform::Ref<platform::TextLabel> curveText;
    model::World world;
    platform::Ref<platform::Polyline> line;  // draws in this object's coordinates
    int minCurvesCount = 4;                  // threshold of RemoveMinCurvesCount
    int maxSolutionCount = 10;               // threshold of RemoveMaxSolutionCount

    // ---- additions of this tool ----
    platform::Ref<BoardFraming> framing;  // the camera's framing, told the board's size on display
    std::string dataFolder;               // folder of fileName; empty: the platform's data folder
    // Work of one cleaning frame, in milliseconds: an outer step that takes longer goes on in the
    // next frame where it stopped. 0: every outer step in one frame.
    double cleanBudgetMs = 8;
    // Why the file could not be read; while set, saving is refused so the file is never replaced
    // by the empty list.
    std::string loadError;

    // The start-up steps: read, sort, restore the index, display.
    void Start() override;
    void Update() override;

    void NextLevel();
    void PrevLevel();
    void DeleteLevel();
    bool SaveToFile();
    void RemoveMinCurvesCount();
    void RemoveMaxSolutionCount();
    void SortByMinCurveAsc();
    void SortByMinCurveDesc();
    void Sort();
    void ClearSameSolutions();
    // Space: draw the solution line or not; the choice holds for later displays.
    void ToggleLine();
    bool LineVisible() const;

    // Reads another file of the data folder (the start-up steps again).
    void Open(const std::string& name);
    // Writes the list to any path (atomically), under the same refusal as SaveToFile.
    bool SaveAs(const std::string& path);
    std::string FilePath() const;
    std::string FolderPath() const;

    // ---- the window's ----
    static constexpr const char kKeepOrderKey[] = "BuilderKeepFileOrder";
    // Open leaves the levels in the file's order instead of sorting them (stored in the settings).
    bool keepFileOrder = false;
    void SetKeepFileOrder(bool keep);
    // Whether the list differs from the file as read (after the start-up sort) or last saved.
    bool Dirty() const;
    // "name - dotpath level curation", marked "*" while there are unsaved changes.
    std::string WindowTitle() const;

    // Every change of the list (edits, deletes, removals, sorts, cleaning) can be undone and redone.
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    const std::string& UndoName() const;  // what Undo takes back; "" when nothing
    const std::string& RedoName() const;
    void Undo();
    void Redo();
    // Levels the two removals would take with the thresholds as they are.
    int MinCurvesRemovalCount() const;
    int MaxSolutionRemovalCount() const;

    // SaveAs, after which the tool works on that file (its folder and name).
    bool SaveAsFile(const std::string& path);
    std::string lastSavedPath;  // where the last save went; "" before one
    // Asked when the window is to close: true when it may (nothing unsaved, or the designer has
    // said so with closeConfirmed); otherwise closeAsked is set for the window to ask.
    bool RequestClose();
    bool closeAsked = false;
    bool closeConfirmed = false;

    // ---- editing ----
    // The wall on that edge of the level on show goes on or off (both cells), and the level is
    // solved again: the stored figures become the solver's.
    void ToggleWall(editing::Edge edge);
    // A click at a point of the screen: the edge near it, if any, is toggled. True when one was.
    bool ClickAt(platform::Vec2 screen);
    // An open board of that size after the level on show, shown, solved.
    void NewLevel(int width, int height);
    // A copy of the level on show after it, shown.
    void DuplicateLevel();
    // The solver's figures written over the stored ones of the level on show.
    void SolveAndStore();

    // The level on show solved again by the solver, for figures the level file does not hold.
    struct Solved {
        const model::Cell* level = nullptr;  // the level it belongs to (its first cell)
        uint64_t directedCount = 0;
        bool saturated = false;
        int minTurns = 0;
        std::string atFewestTurns;  // paths with the fewest turns, a path and its reverse once; "" when not offered
        std::string error;
        editing::Figures figures;  // as the level file would store them
        bool agrees = true;        // the stored figures are these
    };
    // Boards up to this many cells are solved whenever they show (a few ms); larger ones on request.
    static constexpr int kCheckOnShowCells = 100;
    // Boards up to this many cells are solved after every edit (well under a second); on a larger
    // one an edit leaves the figures as they were, marked, for "Solve this level" and "Solve and store".
    static constexpr int kSolveOnEditCells = 144;
    // Solves the level on show (boards the solver takes); the result stays until another level shows.
    void SolveShown();
    const Solved* ShownSolved() const;
    // Whether the level, as it stands, was solved here and found to store other figures.
    bool KnownToDisagree(const model::Level& level) const;

    bool IsCleaning() const { return cleaning_.Running(); }
    int LevelCount() const { return int(world.Levels().size()); }
    // The level on show, or null for an empty list.
    const model::Level* Current() const;
    void Display();

private:
    platform::Task CleanTask(std::shared_ptr<int> token);
    bool NeedsLevel(const char* operation) const;
    void StoreIndex();
    void OnEnable() override;
    void OnDisable() override;

    RunToken cleaning_;
    // What makes a list differ for the unsaved mark: each level's cells (copies share them; an
    // edited level has its own) and its stored figures.
    struct Mark {
        const model::Cell* cells = nullptr;
        int possibleSolutions = 0, minCurvesCount = 0;
        size_t solution = 0;
        bool operator==(const Mark&) const = default;
    };
    static Mark MarkOf(const model::Level& level);
    static size_t HashOf(const Mark& mark);
    std::vector<Mark> Fingerprint() const;
    // The levels found to store other figures than the solver's, by their mark.
    std::unordered_set<size_t> disagree_;
    void MarkSaved() { saved_ = Fingerprint(); }
    std::vector<Mark> saved_;

    struct Snapshot {
        std::vector<model::Level> levels;
        int index = 0;
        std::string what;
    };
    // Before a change of the list: the list as it is goes on the undo history.
    void Remember(std::string what);
    void Restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    static constexpr size_t kUndoDepth = 200;
    std::vector<Snapshot> undo_, redo_;
    // The edited level at index: its figures from the solver, then shown.
    void ReplaceShown(model::Level level, const std::string& what);
    void KeepSolved(const model::Level& level, const editing::Figures& figures, const solver::Result& r);
    Solved solved_;
    int touchToken_ = 0;
};

// "{0}<br><size=40>______________________________</size><br>{1}".
std::string LevelTextFor(int index, int count);
// "Progress: {0:0}%" for outer step i of a list of n levels.
std::string ProgressLine(int i, int n);

}  // namespace tools
