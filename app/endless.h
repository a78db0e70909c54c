#pragma once
// Endless and daily play: boards made on the device instead of read from a world's file.
//
// Endless: a size and a difficulty chosen by the player, then board after board of one stream
// (a seed drawn per visit). Daily: one board per UTC calendar day, the date its seed, so that
// every player of every platform gets the same board; its size and difficulty rise over the week.
// A board is made a slice of frame time at a time, so no frame waits for it; the next one is made
// while the current one is played.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/grade_words.h"
#include "app/singleton_behaviour.h"
#include "model/world.h"
#include "platform/graphics.h"
#include "play/board_camera.h"
#include "play/board_shell.h"
#include "play/maze_manager.h"
#include "puzzle/construct.h"

namespace platform {
class EncryptedSettings;
}

namespace app {

enum class Difficulty { Easy, Hard };

// Easy: at most 3 covering paths, every wall of the construction kept, and a board that needs
// thought (grade 1: never a corridor walked from its end). Hard: exactly one covering path with no
// wall that it does not need, and a what-if at least (grade 2 or more).
struct BoardRecipe {
    int width = 6;
    int height = 6;
    Difficulty difficulty = Difficulty::Easy;
};

inline constexpr int kEndlessMinSide = 4;
inline constexpr int kEndlessMaxSide = 10;

tools::ConstructOptions OptionsFor(const BoardRecipe& recipe, uint64_t seed);
const char* DifficultyName(Difficulty d);  // "easy", "hard"
// Hard boards need a what-if, and of the 4 x 4 boards with one covering path a single one (up to
// mirrors and turns) does: hard is not offered below this side.
inline constexpr int kHardMinSide = 5;
bool Offered(const BoardRecipe& recipe);

// The size and difficulty last chosen for endless play (6 x 6 easy before any choice).
BoardRecipe StoredEndlessChoice(const platform::EncryptedSettings& store);
void StoreEndlessChoice(platform::EncryptedSettings& store, const BoardRecipe& recipe);
// Endless boards solved at this size and difficulty, over every visit: without help, and (kept
// apart) with a hint or the solution shown.
std::string EndlessSolvedKey(const BoardRecipe& recipe);
std::string EndlessHelpedKey(const BoardRecipe& recipe);

// The boards met lately at one size and difficulty, the same board in any mirror image or turn
// counting as one: a hash of its walls in the least of its orientations, the last kSeenKept kept.
inline constexpr int kSeenKept = 1000;
uint32_t BoardKey(const model::Level& level);
std::string EndlessSeenKey(const BoardRecipe& recipe);
class SeenBoards {
public:
    void Load(const platform::EncryptedSettings& store, const BoardRecipe& recipe);
    bool Has(uint32_t key) const;
    void Add(uint32_t key);  // the oldest goes once kSeenKept are kept
    void Store(platform::EncryptedSettings& store, const BoardRecipe& recipe) const;
    int Size() const { return int(keys_.size()); }

private:
    std::vector<uint32_t> keys_;  // oldest first
};

// ---- the daily board ----

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    bool operator==(const CivilDate&) const = default;
};

// Today in UTC, or the date a test has pinned.
CivilDate TodayUtc();
void SetTodayForTesting(std::optional<CivilDate> date);
int DayNumber(const CivilDate& date);   // days since 1970-01-01
int IsoWeekday(const CivilDate& date);  // 1 Monday ... 7 Sunday
// Monday's board is the smallest and easiest, Sunday's the largest and hardest, and the week rises
// in thought too: Monday and Tuesday need deduction (not a corridor), the middle of the week one
// what-if, and Sunday's is the hardest of a few candidates.
BoardRecipe DailyRecipe(const CivilDate& date);
struct DailyPlan {
    BoardRecipe recipe;
    int minGrade = 1, maxGrade = 1;
    int candidates = 1;  // boards made; the highest score is played (the first of equals)
};
DailyPlan DailyPlanOf(const CivilDate& date);
tools::ConstructOptions DailyOptions(const CivilDate& date);
uint64_t DailyBoardSeed(const CivilDate& date);

// Days solved in a row, kept in the encrypted store. A streak is alive while its last day is
// today or yesterday; a day missed starts the next solve from 1.
struct DailyStreak {
    int current = 0;
    int best = 0;
    bool solvedToday = false;
};
DailyStreak ReadDailyStreak(const platform::EncryptedSettings& store, const CivilDate& today);
// Counts today once, however often its board is solved; flushes the store.
DailyStreak RecordDailySolved(platform::EncryptedSettings& store, const CivilDate& today);

// ---- making boards over frames ----

// One board made in slices of a frame's time. Each call does whole steps of the construction
// (grading a board is one); a step is started only when the longest step seen so far still fits
// in what is left of the budget (the first step of a call always runs), so a frame gets at most one
// long step. With several candidates the boards of seeds options.seed, StreamSeed(options.seed, 1),
// ... are made and the one of highest grade score kept: integers only, the same on every platform.
struct MadeBoard {
    model::Level level;
    int grade = solver::kGradeNoPath;  // with a grade range; else kGradeNoPath
    int score = -1;
};
class BoardMaker {
public:
    void Begin(const tools::ConstructOptions& options, int candidates = 1);
    bool Busy() const { return bool(constructor_); }
    // Works for about budgetMs; true when a board is ready (or the construction failed).
    bool Work(double budgetMs);
    // The board once ready, and the maker free again; nothing while busy.
    std::optional<MadeBoard> Take();
    const std::string& Error() const { return error_; }
    double LongestStepMs() const { return longestStepMs_; }
    int Attempts() const { return attempts_; }  // boards made for the last one, graded out included

private:
    tools::ConstructOptions options_;
    int candidates_ = 1, candidate_ = 0;
    std::optional<tools::Constructor> constructor_;
    std::optional<MadeBoard> ready_;
    std::string error_;
    double longestStepMs_ = 0;
    int attempts_ = 0;
};

// ---- the board scene's shell in endless and daily play ----

class EndlessPlay : public platform::Behaviour<EndlessPlay, SingletonBehaviour<EndlessPlay>>, public play::BoardShell {
public:
    enum class Mode { Endless, Daily };

    void Start() override;
    platform::Task MakeBoards();

    // The board shell.
    // While the player waits for a board there is none on show: no help, no win, nothing to frame.
    const model::World* World() const override { return waiting_ ? &none_ : &world_; }
    int LevelIndex() const override { return index_; }
    void SetLevelIndex(int index) override { index_ = index; }
    bool IsTutorial() const override { return false; }
    void NextLevel() override;
    model::PathOptions PathRules() const override;  // the player's, as in the worlds
    // Endless boards have no last one ("1 / ∞"); the daily one shows its date.
    play::LevelNumber NumberOf(int index, int count) const override;
    // The caption names the grade the board was made at.
    std::string CaptionOf(const model::Level& level, const play::LevelNumber& number) const override;
    void LevelStarting() override;
    void LevelLaidOut() override;
    void LevelNumberShown() override;
    void DrawingStarted() override;
    void LevelWon() override;
    void HelpAsked() override;
    void NextStepAsked() override;
    void LeaveRequested() override;
    // The board on show has had help: a hint, or the whole solution.
    bool Helped() const { return helped_; }
    bool SolutionShown() const { return solutionShown_; }

    const char* ModeName() const { return mode == Mode::Endless ? "endless" : "daily"; }
    const BoardRecipe& Recipe() const { return recipe_; }
    uint64_t Seed() const { return seed_; }
    // Boards made so far, the one on show included; the board on show is the last but one while
    // the next is ready.
    int BoardsMade() const { return int(world_.Levels().size()); }
    bool NextReady() const { return index_ + 1 < int(world_.Levels().size()); }
    bool Waiting() const { return waiting_; }
    const BoardMaker& Maker() const { return maker_; }
    int GradeOf(int index) const;  // the grade of board `index` made
    // Endless: every board made lately had been met, so the one on show repeats one.
    bool RanOut() const { return ranOut_; }

    // Scene settings.
    Mode mode = Mode::Endless;
    platform::Ref<play::MazeManager> maze;
    platform::Ref<play::BoardCamera> framing;
    platform::GameObject* board = nullptr;       // shown from the first board on
    platform::Ref<platform::GameObject> making;  // "Making a board…", while the player waits
    platform::Ref<platform::TextLabel> title;    // what is being played, in the top bar
    // Milliseconds of each frame given to making the next board while one is played, and while
    // the player waits for one.
    double playingBudgetMs = 6;
    double waitingBudgetMs = 10;
    // Endless: the stream's seed; drawn from the clock when not given.
    std::optional<uint64_t> seed;
    // Endless: boards passed over in a row as met before the size is taken to have no new ones.
    int mostRepeats = 60;

private:
    void BeginNext();
    void Deliver(model::Level level);
    std::string SizeText() const;
    void Send(const char* what);
    void ShowTitle();

    model::World world_;
    model::World none_;
    int index_ = 0;
    BoardRecipe recipe_;
    CivilDate date_;
    uint64_t seed_ = 0;
    BoardMaker maker_;
    bool waiting_ = true;  // the player has no board to play until the next is made
    bool helped_ = false;
    bool solutionShown_ = false;
    bool shown_ = false;
    std::vector<int> grades_;  // of the boards made, in order
    SeenBoards seen_;
    uint64_t streamIndex_ = 0;  // boards of the stream begun, met ones passed over included
    int repeats_ = 0;           // boards passed over in a row as met
    bool ranOut_ = false;
};

}  // namespace app
