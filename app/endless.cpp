/*
 * Makes boards while the game runs and plays them, either as an endless stream of a chosen size
 * and difficulty or as one board per UTC day. A recipe or a date becomes construction options, and
 * BoardMaker works through them in small slices inside the MakeBoards task. Deliver appends each
 * finished board to world_ and lays it out at once if the player is waiting; otherwise it stays
 * there as the one spare. waiting_ and index_ link that task to the callbacks for levels starting,
 * being won or helped. Streaks, win counts and boards already met are kept in the encrypted
 * settings.
 */
#include "app/endless.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "app/audio.h"
#include "app/costanti.h"
#include "app/game_settings.h"
#include "app/menu_action_button.h"
#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "app/scene_loader.h"
#include "model/data_loader.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"
#include "platform/localisation.h"
#include "platform/screen.h"
#include "play/board_camera.h"
#include "play/maze_manager.h"

namespace app {

namespace {

// These strings name values in players' stores, so changing one loses whatever was saved under it.
constexpr char kEndlessSize[] = "ENDLESS_SIZE";
constexpr char kEndlessHard[] = "ENDLESS_HARD";
constexpr char kDailyLastDay[] = "DAILY_LAST_DAY";
constexpr char kDailyStreak[] = "DAILY_STREAK";
constexpr char kDailyBest[] = "DAILY_BEST";

// An empty value means the clock decides the date. The function-local static is created on first
// use, so it does not depend on initialisation order.
std::optional<CivilDate>& PinnedToday() {
    static std::optional<CivilDate> pinned;
    return pinned;
}

// Days and dates of the proleptic Gregorian calendar, in integers only.
int DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // 1970-01-01 thus becomes year 1969, giving era 4, yoe 369, doy 306 and doe 135080; 4 * 146097
    // + 135080 - 719468 is 0.
    y -= m <= 2;
    // Integer division truncates towards zero, so negative years are shifted first to round down:
    // year -1 gives era -1 and yoe 399, keeping yoe in 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Days since 1 March. The fraction yields the days before each month: April is one month after
    // March, and (153 + 2) / 5 = 31.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: the two must keep the same offset and the same March-based year.
CivilDate CivilFromDays(int z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365. Day 0 has doe 135080, so
    // (135080 - 92 + 3 - 0) / 365 gives 369, and the lines below reach month 1, day 1, year 1970.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    // January and February move back to the calendar year they belong to, undoing the shift made
    // in DaysFromCivil.
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Null when there is no live instance, so callers test the pointer before each use; Bars works the
// same way.
MyAnalyticsEventManager* Analytics() {
    return MyAnalyticsEventManager::HasLiveInstance() ? MyAnalyticsEventManager::Instance() : nullptr;
}
MenuActionButton* Bars() { return MenuActionButton::HasLiveInstance() ? MenuActionButton::Instance() : nullptr; }

std::string Tr(const char* key, const char* english) { return platform::Localisation::Current().Get(key, english); }

const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string MonthText(int month) {
    const std::string key = "date.month" + std::to_string(month);
    // The clamp protects only the index of the English fallback; the translation key uses the
    // month as given.
    return Tr(key.c_str(), kMonthNames[std::clamp(month, 1, 12) - 1]);
}

// "Wed 23 Dec", in the player's language.
std::string DateText(const CivilDate& date) {
    const int weekday = IsoWeekday(date);
    const std::string key = "date.day" + std::to_string(weekday);
    return Tr(key.c_str(), kDayNames[weekday - 1]) + " " + std::to_string(date.day) + " " + MonthText(date.month);
}

}  // namespace

// Easy accepts up to three solutions and exactly the deduction grade. Hard demands a single
// solution and minimal walls, with grades from what-if to nested. DailyOptions starts from this
// and then narrows the grades.
tools::ConstructOptions OptionsFor(const BoardRecipe& recipe, uint64_t seed) {
    tools::ConstructOptions o;
    o.width = recipe.width;
    o.height = recipe.height;
    const bool hard = recipe.difficulty == Difficulty::Hard;
    o.maxSolutions = hard ? 1 : 3;
    o.minimalWalls = hard;
    o.minGrade = hard ? solver::kGradeWhatIf : solver::kGradeDeduction;
    o.maxGrade = hard ? solver::kGradeNested : solver::kGradeDeduction;
    o.seed = seed;
    return o;
}

// These words are part of the stored keys as well as the log, so they must stay untranslated and
// unchanged.
const char* DifficultyName(Difficulty d) { return d == Difficulty::Hard ? "hard" : "easy"; }

// The shorter side decides for hard boards; easy ones are offered at any size.
bool Offered(const BoardRecipe& recipe) {
    return recipe.difficulty != Difficulty::Hard || std::min(recipe.width, recipe.height) >= kHardMinSide;
}

// With nothing stored this is 6 x 6 easy. A side outside the allowed range is clamped, but a hard
// choice that is not offered comes back as stored; EndlessPlay::Start corrects it.
BoardRecipe StoredEndlessChoice(const platform::EncryptedSettings& store) {
    BoardRecipe r;
    const int side = store.GetInt(kEndlessSize, 6);
    r.width = r.height = std::clamp(side, kEndlessMinSide, kEndlessMaxSide);
    r.difficulty = store.GetInt(kEndlessHard, 0) == 1 ? Difficulty::Hard : Difficulty::Easy;
    return r;
}

void StoreEndlessChoice(platform::EncryptedSettings& store, const BoardRecipe& recipe) {
    // Only the width is kept because the choice is read back as a square.
    store.SetInt(kEndlessSize, recipe.width);
    store.SetInt(kEndlessHard, recipe.difficulty == Difficulty::Hard ? 1 : 0);
}

// For example "ENDLESS_SOLVED_6x6_easy": boards won without help are counted per size and
// difficulty.
std::string EndlessSolvedKey(const BoardRecipe& recipe) {
    return "ENDLESS_SOLVED_" + std::to_string(recipe.width) + "x" + std::to_string(recipe.height) + "_" +
           DifficultyName(recipe.difficulty);
}

// Boards won with help have a count of their own; NumberOf adds the two.
std::string EndlessHelpedKey(const BoardRecipe& recipe) {
    return "ENDLESS_HELPED_" + std::to_string(recipe.width) + "x" + std::to_string(recipe.height) + "_" +
           DifficultyName(recipe.difficulty);
}

// ---- boards met ----

uint32_t BoardKey(const model::Level& level) {
    // The walls on the right and bottom of each cell, row by row, in each orientation; the least
    // of them names the board.
    auto bits = [](const model::Level& l) {
        const int w = l.Width(), h = l.Height();
        std::vector<uint8_t> out(size_t(w * h), 0);
        // Each cell becomes a value from 0 to 3: bit 0 for HasWall(1), bit 1 for HasWall(2). Cells
        // outside the grid are skipped, which keeps the write inside the vector.
        for (const auto& cell : l.Cells())
            if (cell->Row() >= 0 && cell->Row() < h && cell->Column() >= 0 && cell->Column() < w)
                out[size_t(cell->Row() * w + cell->Column())] = uint8_t(cell->HasWall(1) | cell->HasWall(2) << 1);
        return out;
    };
    using L = model::Level;
    // These four orientations keep the width and height, so their wall lists can be compared for
    // any board.
    std::vector<L> turns{level, L::FlipHorizontal(level), L::FlipVertical(level),
                         L::FlipVertical(L::FlipHorizontal(level))};
    // Transposing swaps the sides, so it joins the comparison only on square boards, which then
    // have eight orientations.
    if (level.Width() == level.Height()) {
        const L t = L::TrasposeClockwise(level);
        turns.insert(turns.end(), {t, L::FlipHorizontal(t), L::FlipVertical(t), L::FlipVertical(L::FlipHorizontal(t))});
    }
    // Vectors compare lexicographically, and every orientation of a board leads to the same least
    // list. A mirrored or turned copy therefore gets the same key and counts as already met.
    std::vector<uint8_t> least = bits(turns[0]);
    for (size_t i = 1; i < turns.size(); ++i) least = std::min(least, bits(turns[i]));
    uint32_t h = 2166136261u;  // FNV-1a
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
    // The sides go in first so that equal wall lists from differently shaped boards are hashed
    // differently. The key has only 32 bits, so two distinct boards can still share one, and the
    // second would then be passed over as met.
    mix(uint8_t(level.Width()));
    mix(uint8_t(level.Height()));
    for (uint8_t b : least) mix(b);
    return h;
}

// Each size and difficulty has its own list, so filling one does not push boards out of another.
std::string EndlessSeenKey(const BoardRecipe& recipe) {
    return "ENDLESS_SEEN_" + std::to_string(recipe.width) + "x" + std::to_string(recipe.height) + "_" +
           DifficultyName(recipe.difficulty);
}

void SeenBoards::Load(const platform::EncryptedSettings& store, const BoardRecipe& recipe) {
    keys_.clear();
    // Eight hex digits a board; anything else in the value (a damaged store) is skipped.
    const std::string text = store.GetString(EndlessSeenKey(recipe));
    // Steps in whole groups of eight, so a shorter remainder at the end is ignored.
    for (size_t i = 0; i + 8 <= text.size(); i += 8) {
        uint32_t k = 0;
        bool ok = true;
        for (size_t j = i; j < i + 8 && ok; ++j) {
            const char ch = text[j];
            // Only lower-case digits are accepted, matching what Store writes. One bad character
            // drops its whole group, and reading resumes at the next multiple of eight.
            const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            ok = d >= 0;
            k = k << 4 | uint32_t(d < 0 ? 0 : d);
        }
        if (ok) keys_.push_back(k);
    }
    // The list runs from oldest to newest, so trimming the front forgets the boards met longest
    // ago.
    if (keys_.size() > size_t(kSeenKept)) keys_.erase(keys_.begin(), keys_.end() - kSeenKept);
}

bool SeenBoards::Has(uint32_t key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void SeenBoards::Add(uint32_t key) {
    // A key already present moves to the end instead of being doubled, so a board met again counts
    // as the newest.
    keys_.erase(std::remove(keys_.begin(), keys_.end(), key), keys_.end());
    keys_.push_back(key);
    if (keys_.size() > size_t(kSeenKept)) keys_.erase(keys_.begin(), keys_.end() - kSeenKept);
}

void SeenBoards::Store(platform::EncryptedSettings& store, const BoardRecipe& recipe) const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(keys_.size() * 8);
    // The highest four bits come first, so key 31 is written as "0000001f", which Load reads back
    // as 31. The caller still has to call Save.
    for (uint32_t k : keys_)
        for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHex[(k >> shift) & 15]);
    store.SetString(EndlessSeenKey(recipe), text);
}

// ---- the daily board ----

CivilDate TodayUtc() {
    if (PinnedToday()) return *PinnedToday();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Rounds down to whole days since 1970-01-01 UTC, so the date changes at midnight UTC whatever
    // the device's time zone.
    const auto days = std::chrono::floor<std::chrono::days>(since).count();
    return CivilFromDays(int(days));
}

void SetTodayForTesting(std::optional<CivilDate> date) { PinnedToday() = date; }

// Consecutive dates differ by exactly one, across months and years too; the streak arithmetic
// depends on this.
int DayNumber(const CivilDate& date) { return DaysFromCivil(date.year, date.month, date.day); }

int IsoWeekday(const CivilDate& date) {
    // 1970-01-01 was a Thursday.
    const int d = DayNumber(date);
    // Monday is 1 and Sunday 7. Day 0 gives (0 + 3) % 7 + 1 = 4, Thursday. The inner + 7 handles
    // dates before 1970: day -1 becomes 6, then 9 % 7 + 1 = 3, Wednesday.
    return ((d % 7 + 7) % 7 + 3) % 7 + 1;
}

DailyPlan DailyPlanOf(const CivilDate& date) {
    struct Day {
        int side;
        Difficulty difficulty;
        int minGrade, maxGrade, candidates;
    };
    constexpr int kDeduction = solver::kGradeDeduction, kWhatIf = solver::kGradeWhatIf, kNested = solver::kGradeNested;
    // Monday comes first, matching IsoWeekday - 1. The sides grow from 5 to 10, and only the last
    // two days admit nested grades. Sunday alone has four candidates made, of which BoardMaker
    // keeps the one with the highest score. Changing a row changes the board of every date on that
    // weekday.
    static constexpr std::array<Day, 7> kWeek{{{5, Difficulty::Easy, kDeduction, kDeduction, 1},
                                               {6, Difficulty::Easy, kDeduction, kDeduction, 1},
                                               {6, Difficulty::Hard, kWhatIf, kWhatIf, 1},
                                               {7, Difficulty::Hard, kWhatIf, kWhatIf, 1},
                                               {8, Difficulty::Hard, kWhatIf, kWhatIf, 1},
                                               {9, Difficulty::Hard, kWhatIf, kNested, 1},
                                               {10, Difficulty::Hard, kWhatIf, kNested, 4}}};
    const Day& d = kWeek[size_t(IsoWeekday(date) - 1)];
    return {{d.side, d.side, d.difficulty}, d.minGrade, d.maxGrade, d.candidates};
}

BoardRecipe DailyRecipe(const CivilDate& date) { return DailyPlanOf(date).recipe; }

// Only the date goes into the seed, nothing from the player or the device.
uint64_t DailyBoardSeed(const CivilDate& date) { return tools::DailySeed(date.year, date.month, date.day); }

tools::ConstructOptions DailyOptions(const CivilDate& date) {
    const DailyPlan plan = DailyPlanOf(date);
    tools::ConstructOptions o = OptionsFor(plan.recipe, DailyBoardSeed(date));
    // The plan's range replaces the one from OptionsFor, which for hard boards would also let
    // nested grades through on Wednesday to Friday.
    o.minGrade = plan.minGrade;
    o.maxGrade = plan.maxGrade;
    return o;
}

DailyStreak ReadDailyStreak(const platform::EncryptedSettings& store, const CivilDate& today) {
    DailyStreak s;
    const int day = DayNumber(today);
    // The default cannot equal today or yesterday, so a store without a last day reads as no
    // streak.
    const int last = store.GetInt(kDailyLastDay, INT32_MIN);
    s.best = store.GetInt(kDailyBest, 0);
    s.solvedToday = last == day;
    // Yesterday's streak is still alive today; one day more and it has ended.
    s.current = last == day || last == day - 1 ? store.GetInt(kDailyStreak, 0) : 0;
    return s;
}

DailyStreak RecordDailySolved(platform::EncryptedSettings& store, const CivilDate& today) {
    DailyStreak s = ReadDailyStreak(store, today);
    // A second win on the same day changes nothing. After a missed day s.current arrives as 0, so
    // this win starts again at 1 while the best is kept.
    if (!s.solvedToday) {
        s.current += 1;
        s.best = std::max(s.best, s.current);
        s.solvedToday = true;
        store.SetInt(kDailyLastDay, DayNumber(today));
        store.SetInt(kDailyStreak, s.current);
        store.SetInt(kDailyBest, s.best);
        store.Save();
    }
    return s;
}

// ---- making boards over frames ----

void BoardMaker::Begin(const tools::ConstructOptions& options, int candidates) {
    options_ = options;
    // At least one candidate is always made, even when zero or a negative count is passed.
    candidates_ = std::max(candidates, 1);
    candidate_ = 0;
    attempts_ = 0;
    // Replaces any construction still under way. longestStepMs_ is not reset here, so the timing
    // learned from earlier boards carries over.
    constructor_.emplace(options);
    constructor_->SetShortSteps(true);
    ready_.reset();
    error_.clear();
}

bool BoardMaker::Work(double budgetMs) {
    // True means there is nothing left to do, whether through success, failure or idleness; false
    // asks for another call. Take tells a board from a failure.
    if (!constructor_) return true;
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    // The longest step seen, not the last one, decides: steps of one phase vary tenfold.
    bool first = true;
    while (!constructor_->Finished()) {
        // Stops before a step that might overrun: with a budget of 8 ms, 5 ms spent and a longest
        // step of 4 ms, 9 exceeds 8. The first step is exempt, otherwise one step longer than the
        // budget would halt construction for good.
        if (!first && since(began) + longestStepMs_ > budgetMs) break;
        first = false;
        const auto t0 = Clock::now();
        constructor_->Step();
        longestStepMs_ = std::max(longestStepMs_, since(t0));
    }
    if (!constructor_->Finished()) return false;
    attempts_ += constructor_->Stats().attempts;
    // A failure in any candidate ends the whole request and drops a board kept from an earlier
    // one, so Take returns nothing and Error holds the reason.
    if (constructor_->Failed()) {
        error_ = constructor_->Error();
        ready_.reset();
        constructor_.reset();
        return true;
    }
    MadeBoard made{*constructor_->Result()};
    if (const auto& g = constructor_->ResultGrade()) {
        made.grade = g->grade;
        made.score = g->score;
    }
    // Only a strictly higher score replaces the kept board, so the earlier candidate wins a tie
    // and the outcome is repeatable.
    if (!ready_ || made.score > ready_->score) ready_ = std::move(made);
    // The first candidate uses the seed itself, later ones a seed derived from it and their
    // number. With four candidates, new constructions begin at counts 1, 2 and 3, and the fourth
    // ends the request. Each new one waits for the next call to Work.
    if (++candidate_ < candidates_) {
        tools::ConstructOptions next = options_;
        next.seed = tools::StreamSeed(options_.seed, uint64_t(candidate_));
        constructor_.emplace(next);
        constructor_->SetShortSteps(true);
        return false;
    }
    constructor_.reset();
    return true;
}

std::optional<MadeBoard> BoardMaker::Take() {
    // Nothing is handed out while candidates are still being made, since a better one may follow.
    // The exchange empties ready_, so each board is taken once.
    if (constructor_) return std::nullopt;
    return std::exchange(ready_, std::nullopt);
}

// ---- the shell ----

void EndlessPlay::Start() {
    platform::EncryptedSettings* store = MyApplication::HasLiveInstance() ? MyApplication::Store() : nullptr;
    if (mode == Mode::Endless) {
        recipe_ = store ? StoredEndlessChoice(*store) : BoardRecipe{};
        // Hard is not offered where no such board exists; a stored choice from before plays easy.
        if (!Offered(recipe_)) recipe_.difficulty = Difficulty::Easy;
        // A new stream each visit; the same seed gives the same boards.
        // DOTPATH_ENDLESS_SEED fixes it (the browser test compares a seed's boards with the desktop's).
        const char* fixed = std::getenv("DOTPATH_ENDLESS_SEED");
        // A seed set on the object comes first, then the environment variable, then the clock.
        // Text that is not a number parses as 0.
        seed_ = seed              ? *seed
                : fixed && *fixed ? std::strtoull(fixed, nullptr, 10)
                                  : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
        // Loaded after the difficulty has been corrected, so the list matches the boards really
        // played.
        if (store) seen_.Load(*store, recipe_);
    } else {
        // The date is fixed for the whole visit: a board begun before midnight UTC and won after
        // it counts for the day it was made for.
        date_ = TodayUtc();
        recipe_ = DailyRecipe(date_);
        seed_ = DailyBoardSeed(date_);
    }
    platform::log::Info(std::string("Making ") + ModeName() + " boards: " + SizeText() + " " +
                        DifficultyName(recipe_.difficulty) + ", seed " + std::to_string(seed_));
    ShowTitle();
    if (making) making->SetActive(true);
    // The back button is there while the first board is made.
    if (auto* bars = Bars()) bars->Show();
    BeginNext();
    StartTask(MakeBoards());
}

// What is played, and once a board is on show its grade in words.
void EndlessPlay::ShowTitle() {
    if (!title) return;
    const std::string size = std::to_string(recipe_.width) + " \xc3\x97 " + std::to_string(recipe_.height);
    std::string level =
        recipe_.difficulty == Difficulty::Hard ? Tr("endless.hard", "Hard") : Tr("endless.easy", "Easy");
    // A landscape screen has the title in the narrow column beside the board: two lines.
    const platform::Screen* screen = platform::Engine::Current().Service<platform::Screen>();
    const bool wide = screen && screen->Width() > screen->Height();
    const std::string dot = "  \xc2\xb7  ";
    // While waiting, index_ still points at the board just won, so its grade must not appear in
    // the title.
    const int grade = waiting_ ? solver::kGradeNoPath : GradeOf(index_);
    // The daily title shows the grade in place of the difficulty; the endless title shows both.
    if (grade >= 0) level = mode == Mode::Daily ? GradeText(grade) : level + dot + GradeText(grade);
    if (mode == Mode::Endless) {
        title->text = Tr("endless.title", "Endless") + (wide ? "<br>" : dot) + size + dot + level;
        if (ranOut_ && !waiting_)
            title->text += (wide ? "<br>" : dot) + Tr("endless.ranout", "no new boards: one met before");
    } else {
        title->text = Tr("daily.title", "Daily") + dot + DateText(date_) + (wide ? "<br>" : dot) + size + dot + level;
    }
}

int EndlessPlay::GradeOf(int index) const {
    // grades_ runs parallel to world_.Levels(), one entry a board; an index outside it reads as
    // ungraded.
    return index >= 0 && index < int(grades_.size()) ? grades_[size_t(index)] : solver::kGradeNoPath;
}

void EndlessPlay::BeginNext() {
    if (mode == Mode::Daily) {
        // Deliver also calls this after the daily board is laid out, and this check makes that
        // call do nothing.
        if (!world_.Levels().empty()) return;  // one board a day
        maker_.Begin(DailyOptions(date_), DailyPlanOf(date_).candidates);
        return;
    }
    // The index advances on every call, so a board passed over is followed by a different seed
    // rather than the same one again.
    maker_.Begin(OptionsFor(recipe_, tools::StreamSeed(seed_, streamIndex_++)));
}

platform::Task EndlessPlay::MakeBoards() {
    for (;;) {
        // The time slice depends on whether the player is waiting for a board or playing while the
        // spare is made.
        if (maker_.Busy() && maker_.Work(waiting_ ? waitingBudgetMs : playingBudgetMs)) {
            std::optional<MadeBoard> made = maker_.Take();
            if (!made) {
                platform::log::Error("No board could be made: " + maker_.Error());
                // With no board to play, the task goes back to the home screen and ends.
                LeaveRequested();
                co_return;
            }
            // A board met before is passed over; after many in a row the size has no new ones
            // left, and the player is told so.
            if (mode == Mode::Endless && seen_.Has(BoardKey(made->level)) && ++repeats_ < mostRepeats) {
                // repeats_ rises only for boards met before, as the conditions are tested from
                // left to right. Once it reaches mostRepeats the test fails and the repeated board
                // is delivered, so the search cannot go on forever.
                BeginNext();
                // The continue skips the wait at the bottom of the loop; without this one, a run
                // of repeats would spend several budgets in a single frame.
                co_await platform::NextFrame();
                continue;
            }
            // ranOut_ limits the warning to once and makes ShowTitle tell the player.
            if (repeats_ >= mostRepeats && !ranOut_) {
                ranOut_ = true;
                platform::log::Warning("No new " + SizeText() + " " + DifficultyName(recipe_.difficulty) +
                                       " boards left: boards met before come again");
            }
            repeats_ = 0;
            // The grade is stored before Deliver, which may lay the board out straight away and
            // have its grade looked up by index.
            grades_.push_back(made->grade);
            Deliver(std::move(made->level));
        }
        co_await platform::NextFrame();
    }
}

void EndlessPlay::Deliver(model::Level level) {
    {
        // The board as a one-level file on one line: what was made, for whoever reads the log.
        model::World one;
        one.Levels().push_back(level);
        std::string text = model::WriteWorld(one);
        std::replace(text.begin(), text.end(), '\n', ' ');
        platform::log::Info(std::string("Board made: ") + text);
    }
    // Boards are appended and never removed here, so the indexes held by index_ and grades_ stay
    // valid.
    world_.Levels().push_back(std::move(level));
    if (!waiting_) return;  // made ahead: laid out when the board on show is won
    // Cleared before the board is laid out, because ShowTitle leaves out the grade while waiting_
    // is set.
    waiting_ = false;
    if (making) making->SetActive(false);
    if (framing) framing->Refit();
    if (!shown_) {
        // The first board: the board comes up and lays it out.
        shown_ = true;
        index_ = 0;
        if (board) board->SetActive(true);
    } else {
        // The awaited board is the one just appended, so index_ moves to the end of the list.
        index_ = int(world_.Levels().size()) - 1;
        if (maze) maze->GenerateLevel();
    }
    // Starts the spare once a board is on show. A board made ahead returned earlier without
    // reaching this, so there is at most one spare; NextLevel asks for another when it takes that
    // one.
    BeginNext();
}

void EndlessPlay::NextLevel() {
    if (mode == Mode::Daily) {
        LeaveRequested();  // today's board is done: home, as after a world's last level
        return;
    }
    // With the spare ready, play moves straight to it and construction of the next begins.
    if (NextReady()) {
        ++index_;
        BeginNext();
        return;
    }
    // Not made yet: the board stays empty until it is, and then lays it out; the bars may come
    // back meanwhile.
    if (auto* bars = Bars()) bars->HoldHidden(false);
    // index_ stays on the finished board; Deliver moves it on when the new one arrives.
    waiting_ = true;
    if (making) making->SetActive(true);
}

std::string EndlessPlay::SizeText() const {
    const auto& levels = world_.Levels();
    // The board on show gives its real size; before the first one exists, the recipe stands in.
    if (index_ >= 0 && index_ < int(levels.size()))
        return std::to_string(levels[size_t(index_)].Width()) + "x" + std::to_string(levels[size_t(index_)].Height());
    return std::to_string(recipe_.width) + "x" + std::to_string(recipe_.height);
}

void EndlessPlay::LevelStarting() {
    // Help counts against one board only, so both flags are cleared as a level starts.
    helped_ = solutionShown_ = false;
    if (auto* bars = Bars()) bars->HoldHidden(false);
    if (auto* a = Analytics()) a->LevelStart(SizeText(), ModeName());
}

void EndlessPlay::LevelLaidOut() {
    ShowTitle();
    if (mode == Mode::Endless && index_ >= 0 && index_ < int(world_.Levels().size())) {
        // A board counts as met once it is laid out, not when it is made, so a spare the player
        // never reached may still come up on a later visit.
        seen_.Add(BoardKey(world_.Levels()[size_t(index_)]));
        if (platform::EncryptedSettings* store = MyApplication::HasLiveInstance() ? MyApplication::Store() : nullptr) {
            seen_.Store(*store, recipe_);
            store->Save();
        }
    }
    // Successive boards show successive backgrounds, as the levels of a world do.
    if (!BackgroundImage::HasLiveInstance()) return;
    BackgroundImage* bg = BackgroundImage::Instance();
    if (!bg->image || bg->pictures.empty()) return;
    const int n = int(bg->pictures.size());
    // The pictures repeat in turn: with three of them, board index 4 shows picture 1.
    bg->image->sprite = bg->pictures[size_t(index_ % n)];
}

model::PathOptions EndlessPlay::PathRules() const {
    // Read from the settings at each call rather than kept here.
    return {.dragBackUndoes = GameSettings::DragBackUndoes(), .keepOnLift = GameSettings::KeepsPathOnLift()};
}

play::LevelNumber EndlessPlay::NumberOf(int index, int count) const {
    // The base class fills in every field, and each mode then replaces its own. In endless play,
    // 12 boards solved and 3 won with help make the next one number 16.
    play::LevelNumber n = BoardShell::NumberOf(index, count);
    if (mode == Mode::Endless) {
        // The boards of this size and difficulty so far, over every visit, as the chooser counts
        // them: the next is one more.
        if (platform::EncryptedSettings* store = MyApplication::HasLiveInstance() ? MyApplication::Store() : nullptr)
            n.number =
                std::to_string(store->GetInt(EndlessSolvedKey(recipe_)) + store->GetInt(EndlessHelpedKey(recipe_)) + 1);
        n.total = "\xe2\x88\x9e";  // no last board
    }
    if (mode == Mode::Daily) {
        // Not "level 1 / 1": today's date, as on a calendar's leaf, with its word above it and
        // no slash before the month.
        n.number = std::to_string(date_.day);
        n.total = MonthText(date_.month);
        n.word = Tr("daily.caption", "DAILY");
        n.slash = false;
    }
    return n;
}

std::string EndlessPlay::CaptionOf(const model::Level& level, const play::LevelNumber& number) const {
    const int made = GradeOf(index_);
    // The grade recorded at making is preferred; GradeOfLevel is asked only when none was
    // recorded.
    return WithGrade(BoardShell::CaptionOf(level, number), made >= 0 ? made : GradeOfLevel(level));
}

void EndlessPlay::LevelNumberShown() {
    if (auto* bars = Bars()) bars->Show();
}

void EndlessPlay::DrawingStarted() {
    if (auto* bars = Bars()) bars->Hide();
}

void EndlessPlay::LevelWon() {
    // Keeps the bars hidden after the win until LevelStarting, or NextLevel when it has to wait,
    // releases them.
    if (auto* bars = Bars()) bars->HoldHidden(true);
    if (auto* a = Analytics()) a->LevelComplete(SizeText(), ModeName());
    platform::EncryptedSettings* store = MyApplication::HasLiveInstance() ? MyApplication::Store() : nullptr;
    if (!store) return;
    if (mode == Mode::Daily) {
        // Only showing the whole solution forfeits the day. Asking for a next step sets helped_
        // alone, and that win still counts for the streak.
        if (solutionShown_) {
            // The player was told before the solution was shown.
            platform::log::Info("Daily solved with the solution shown: not counted for the streak");
            if (title) title->text = Tr("daily.not_counted", "Solved with the solution shown: not counted");
            return;
        }
        // Uses the date the board was made for, not the current one.
        const DailyStreak s = RecordDailySolved(*store, date_);
        platform::log::Info("Daily solved, streak " + std::to_string(s.current));
        if (title) title->text = Tr("daily.streak", "Streak") + ": " + std::to_string(s.current);
    } else {
        // One win raises exactly one of the two counts, so their sum is the number of boards won.
        const std::string key = helped_ ? EndlessHelpedKey(recipe_) : EndlessSolvedKey(recipe_);
        store->SetInt(key, store->GetInt(key) + 1);
        store->Save();
    }
}

void EndlessPlay::HelpAsked() {
    if (waiting_) return;  // no board on show
    // Both flags are set: helped_ picks the endless count, solutionShown_ bars the daily streak.
    helped_ = solutionShown_ = true;
    if (auto* a = Analytics()) a->HelpAsked(SizeText(), ModeName());
}

void EndlessPlay::NextStepAsked() {
    // A single step marks the board as helped but leaves solutionShown_ alone.
    if (!waiting_) helped_ = true;
}

void EndlessPlay::LeaveRequested() {
    // Without a scene loader the engine loads the home scene directly, so leaving works either
    // way.
    if (SceneLoader* loader = SceneLoader::Find())
        loader->LoadSceneAsync(Costanti::MAIN_MENU_SCENE);
    else
        platform::Engine::Current().LoadScene(Costanti::MAIN_MENU_SCENE);
}

}  // namespace app
