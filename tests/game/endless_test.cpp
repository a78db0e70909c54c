// Endless and daily play on the headless platform: boards made over frames are laid out, won by
// drawing their solution like a player, and followed by the next; the daily board of a date is
// always the same board.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/audio.h"
#include "app/endless.h"
#include "game_fixture.h"
#include "model/data_loader.h"
#include "puzzle/construct.h"
#include "puzzle/grader.h"
#include "puzzle/solver.h"
#include "scenes/endless_scenes.h"
#include "tools/batch/solver_bridge.h"

namespace gametest {
namespace {

// Drives the endless and daily board scenes frame by frame and checks what the player would see,
// store and report. Each scene test goes through Open, which readies the store and application
// object and loads a scene, then StepUntilPlaying, which runs frames until a board is laid out.
// The board's own solution, read by SolutionSteps, is dragged over the dots to win it. Boards are
// judged by the text they are written to, by an independent count of their covering paths, or by a
// pinned hash. The pinned day is global state, so the fixture clears it after each test.
std::vector<nlohmann::json> Events(const std::string& prefDir) {
    std::vector<nlohmann::json> out;
    std::ifstream in(std::filesystem::path(prefDir) / platform::kAnalyticsFileName);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// The hash covers the written text, so a change in the file format alters it as surely as a change
// in the board. Taking the bytes as unsigned keeps values from 0x80 up from being sign-extended
// into the high bits of h.
uint64_t LevelHash(const model::Level& level) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the level file text
    for (unsigned char ch : model::WriteWorld(model::World({level}))) h = (h ^ ch) * 0x100000001b3ull;
    return h;
}

// The covering paths of a level by the solver, a path and its reverse once.
uint64_t CountPaths(const model::Level& level) {
    return solver::SolveAll(tools::BoardOf(level), solver::Method::Auto, true).directedCount / 2;
}

int GradeOf(const model::Level& level) { return solver::GradeBoard(tools::BoardOf(level)).grade; }

bool SameBoard(const model::Level& a, const model::Level& b) {
    return model::WriteWorld(model::World({a})) == model::WriteWorld(model::World({b}));
}

struct EndlessTest : GameTest {
    // Without this a date pinned by one test would still be in force in the next one.
    ~EndlessTest() override { app::SetTodayForTesting(std::nullopt); }

    app::EndlessPlay& Session() { return *app::EndlessPlay::Instance(); }

    // The application object, then the mode's scene; the session's settings before its first frame.
    void Open(const std::string& scene, std::optional<app::BoardRecipe> choice = std::nullopt,
              std::function<void(app::EndlessPlay&)> setUp = {}) {
        // The store is opened before the first write. The choice is stored before the scene loads,
        // so that the scene can find it there.
        Store().Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
        Store().SetInt(app::Costanti::FIRST_TIME_PLAY, 1);
        ASSERT_TRUE(host.Load("test_application"));
        host.Step();
        if (choice) app::StoreEndlessChoice(Store(), *choice);
        ASSERT_TRUE(host.Load(scene));
        // Runs after the load but before any frame, so a seed or budget set here holds from the
        // first frame the session gets.
        if (setUp) setUp(Session());
    }
    // Frames until the board lays out a board (at most `frames`); false if none came.
    bool StepUntilPlaying(int frames = 5000) {
        for (int i = 0; i < frames; ++i) {
            // A frame runs before the first check, so even a board already in play moves on by
            // one. HasLiveInstance comes first because Maze() dereferences the instance.
            host.Step();
            if (play::MazeManager::HasLiveInstance() && Maze().IsPlaying()) return true;
        }
        return false;
    }
    // Asks for the current level anew on each call, so tests that compare boards later keep a copy
    // of the first one.
    const model::Level& OnShow() { return *Maze().CurrentLevel(); }
    std::vector<Step> SolutionSteps() {
        std::vector<Step> out;
        for (const auto& c : *OnShow().Solution()) out.push_back({c.Row(), c.Column()});
        return out;
    }
};

struct Kind {
    app::BoardRecipe recipe;
    uint64_t most;  // covering paths allowed
};

struct EndlessKindTest : EndlessTest, ::testing::WithParamInterface<Kind> {};

TEST_P(EndlessKindTest, BoardsAreWonByTheirSolutionAndFollowedByTheNext) {
    const Kind c = GetParam();
    Open(scenes::kEndlessGameScene, c.recipe, [](app::EndlessPlay& s) { s.seed = 7; });
    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_FALSE(Find("Making")->ActiveSelf());

    // The first board of the stream of seed 7, as the constructor makes it alone.
    const model::Level first = OnShow();
    auto alone = tools::Construct(app::OptionsFor(c.recipe, tools::StreamSeed(7, 0)));
    ASSERT_TRUE(alone);
    EXPECT_TRUE(SameBoard(first, *alone));
    EXPECT_EQ(first.Width(), c.recipe.width);
    const uint64_t paths = CountPaths(first);
    EXPECT_GE(paths, 1u);
    EXPECT_LE(paths, c.most);
    EXPECT_EQ(uint64_t(first.PossibleSolutions()), paths);
    EXPECT_EQ(Maze().Dots().size(), size_t(c.recipe.width * c.recipe.height));
    // Easy needs thought but no what-if; hard a what-if at least. The title names the grade.
    const int grade = GradeOf(first);
    if (c.recipe.difficulty == app::Difficulty::Easy)
        EXPECT_EQ(grade, solver::kGradeDeduction);
    else
        EXPECT_GE(grade, solver::kGradeWhatIf);
    EXPECT_EQ(Session().GradeOf(0), grade);
    EXPECT_NE(Find("ModeTitle")->GetComponent<platform::TextLabel>()->text.find(solver::GradeWord(grade)),
              std::string::npos);

    // Drawn like a player; the next board is made meanwhile (a graded one may take a few boards
    // more than the drawing) and follows the pause.
    Drag(SolutionSteps());
    EXPECT_FALSE(Maze().IsPlaying());
    EXPECT_EQ(log.Count("You Win!"), 1);
    Lift();
    // The maker's slices are real time: a loaded or instrumented machine needs more frames.
    for (int i = 0; i < 5000 && !Session().NextReady(); ++i) host.Step();
    EXPECT_TRUE(Session().NextReady());
    host.StepSeconds(2.05);
    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_EQ(Session().LevelIndex(), 1);
    EXPECT_FALSE(SameBoard(OnShow(), first));
    EXPECT_TRUE(SameBoard(OnShow(), *tools::Construct(app::OptionsFor(c.recipe, tools::StreamSeed(7, 1)))));
    EXPECT_EQ(Maze().levelText->text, "2");
    EXPECT_EQ(Maze().totalLevelText->text, "\xe2\x88\x9e");
    EXPECT_EQ(Store().GetInt(app::EndlessSolvedKey(c.recipe)), 1);
    const app::BackgroundImage& bg = *app::BackgroundImage::Instance();
    EXPECT_EQ(bg.image->sprite, bg.pictures[1]) << "the second board, the second picture";
    // Once the number has gone the caption names the board's grade.
    host.StepSeconds(3.0);
    ASSERT_NE(Maze().caption, nullptr);
    EXPECT_NE(Maze().caption->text.find(solver::GradeWord(Session().GradeOf(1))), std::string::npos)
        << Maze().caption->text;
}

INSTANTIATE_TEST_SUITE_P(HardAndEasy, EndlessKindTest,
                         ::testing::Values(Kind{{5, 5, app::Difficulty::Hard}, 1},
                                           Kind{{6, 6, app::Difficulty::Hard}, 1},
                                           Kind{{4, 4, app::Difficulty::Easy}, 3}));

// The first boards of a few streams at the smaller sizes: easy is always grade 1, hard grade 2 or
// more wherever hard is offered (not at 4 x 4, which has a single such board).
TEST(EndlessGrades, EveryOfferedKindMakesBoardsOfItsGrades) {
    for (int side = app::kEndlessMinSide; side <= 7; ++side)
        for (app::Difficulty d : {app::Difficulty::Easy, app::Difficulty::Hard}) {
            const app::BoardRecipe recipe{side, side, d};
            SCOPED_TRACE(std::to_string(side) + " " + app::DifficultyName(d));
            std::string error;
            EXPECT_EQ(app::Offered(recipe), d == app::Difficulty::Easy || side >= 5);
            if (!app::Offered(recipe)) continue;
            for (uint64_t seed = 1; seed <= 3; ++seed) {
                const auto level = tools::Construct(app::OptionsFor(recipe, tools::StreamSeed(seed, 0)), &error);
                ASSERT_TRUE(level) << error;
                const int g = GradeOf(*level);
                EXPECT_TRUE(d == app::Difficulty::Easy ? g == solver::kGradeDeduction : g >= solver::kGradeWhatIf)
                    << "grade " << g;
            }
        }
}

// What is being played stays readable beside or above the board on every screen, never over it;
// the daily board shows its date where a world's level shows "level n / total".
TEST_F(EndlessTest, TheModeTitleClearsTheBoardAndDailyShowsItsDate) {
    app::SetTodayForTesting(app::CivilDate{2026, 12, 21});  // a Monday: 5 x 5, easy
    // The application object and the stored choice are made once, in the first of the eight
    // rounds; later rounds only load the scene.
    bool opened = false;
    for (const char* scene : {scenes::kEndlessGameScene, scenes::kDailyScene})
        for (auto [w, h] : std::vector<std::pair<int, int>>{{720, 1280}, {1280, 720}, {480, 800}, {800, 480}}) {
            SCOPED_TRACE(std::string(scene) + " " + std::to_string(w) + "x" + std::to_string(h));
            // The size is set before the scene loads, so the layout is made for it.
            Platform().Services().screen.SetSize(w, h);
            if (!opened) {
                Open(scene, app::BoardRecipe{8, 8, app::Difficulty::Easy}, [](app::EndlessPlay& s) { s.seed = 3; });
                opened = true;
            } else {
                ASSERT_TRUE(host.Load(scene));
            }
            ASSERT_TRUE(StepUntilPlaying());
            host.Step();
            const platform::Picture* frame = Maze().backdrop;
            const platform::Vec2 c = frame->gameObject()->WorldPosition().xy();
            // World y grows upward and screen y downward, so the top left corner adds half the
            // height. A frame of 6 x 6 centred on (2, -2) has the corners (-1, 1) and (5, -5), and
            // the height b.y - a.y comes out positive.
            const platform::Vec2 a = Platform().WorldToScreen({c.x - frame->size.x / 2, c.y + frame->size.y / 2});
            const platform::Vec2 b = Platform().WorldToScreen({c.x + frame->size.x / 2, c.y - frame->size.y / 2});
            const platform::UIRect::Rect board{a.x, a.y, b.x - a.x, b.y - a.y};
            const platform::UIRect::Rect title = Find("ModeTitle")->GetComponent<platform::UIRect>()->ScreenRect();
            EXPECT_TRUE(title.x >= -0.5f && title.y >= -0.5f && title.x + title.w <= w + 0.5f &&
                        title.y + title.h <= h + 0.5f);
            // Two rectangles are apart when one lies wholly to the left, right, above or below the
            // other. Touching edges pass, with half a pixel allowed for rounding.
            const bool apart = title.x + title.w <= board.x + 0.5f || board.x + board.w <= title.x + 0.5f ||
                               title.y + title.h <= board.y + 0.5f || board.y + board.h <= title.y + 0.5f;
            EXPECT_TRUE(apart) << "the title is over the board";
            // The break must be there exactly when the screen is wider than high: at 1280 x 720,
            // but not at 720 x 1280.
            EXPECT_EQ(Find("ModeTitle")->GetComponent<platform::TextLabel>()->text.find("<br>") != std::string::npos,
                      w > h)
                << "two lines in the narrow column";
            if (std::string(scene) == scenes::kDailyScene) {
                EXPECT_EQ(Maze().levelText->text, "21");
                EXPECT_EQ(Maze().totalLevelText->text, "Dec");
                host.StepSeconds(2.5);
                EXPECT_FALSE(Find("LevelCaption")->ActiveSelf()) << "no level caption for the one board of the day";
            }
        }
}

TEST_F(EndlessTest, EventsCarryTheModeBesideTheBoardSize) {
    Open(scenes::kEndlessGameScene, app::BoardRecipe{4, 4, app::Difficulty::Easy},
         [](app::EndlessPlay& s) { s.seed = 3; });
    ASSERT_TRUE(StepUntilPlaying());
    // Help is asked before the drag, so its event must fall between the start and the win.
    Maze().ShowHelp();
    Drag(SolutionSteps());
    std::vector<std::string> seen;
    // A missing world or mode becomes an empty string, so it shows up as a mismatch in the list
    // below instead of an exception.
    for (const auto& e : Events(Platform().PrefDir()))
        if (e["event"] != "game_start")
            seen.push_back(e["event"].get<std::string>() + " " + e["params"].value("world", "") + " " +
                           e["params"].value("mode", ""));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"level_start 4x4 endless", "asked 4x4 endless", "level_complete 4x4 endless"}));
}

TEST_F(EndlessTest, ABoardWonBeforeTheNextIsMadeWaitsForItOnAnEmptyBoard) {
    // One step of the construction a frame: the next 7 x 7 board takes longer than a win.
    Open(scenes::kEndlessGameScene, app::BoardRecipe{7, 7, app::Difficulty::Hard}, [](app::EndlessPlay& s) {
        s.seed = 11;
        s.playingBudgetMs = 0;
        s.waitingBudgetMs = 0;
    });
    ASSERT_TRUE(StepUntilPlaying());
    const model::Level first = OnShow();
    Drag(SolutionSteps());
    Lift();
    host.StepSeconds(2.05);
    // The rest of the test needs this state: were the next board ready, there would be no waiting
    // to look at.
    ASSERT_FALSE(Session().NextReady());
    EXPECT_TRUE(Session().Waiting());
    EXPECT_FALSE(Maze().IsPlaying());
    EXPECT_TRUE(Maze().Dots().empty());
    EXPECT_TRUE(Find("Making")->ActiveSelf());
    EXPECT_EQ(SceneName(), scenes::kEndlessGameScene) << "no way home: the next board is coming";
    Maze().ShowHelp();
    EXPECT_EQ(Maze().solution->PositionCount(), 0) << "no help for the board that was won";

    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_EQ(Session().LevelIndex(), 1);
    EXPECT_FALSE(SameBoard(OnShow(), first));
    EXPECT_FALSE(Find("Making")->ActiveSelf());
    Drag(SolutionSteps());
    // The log is never cleared, so the count covers the wins of both boards.
    EXPECT_EQ(log.Count("You Win!"), 2);
}

TEST_F(EndlessTest, BackFromEndlessGoesToTheChooserAndFromThereHome) {
    Open(scenes::kEndlessGameScene, app::BoardRecipe{4, 4, app::Difficulty::Easy});
    host.Step();  // back while the first board is still being made
    Platform().TapKey(platform::Key::Back);
    host.StepSeconds(1.0);
    EXPECT_EQ(SceneName(), scenes::kEndlessMenuScene);
    // The chooser: a size and a difficulty, stored for the board scene.
    // 4 x 4 has no hard board: Hard stays off there, and the chooser says why.
    ASSERT_TRUE(Platform().TapButton("Size_4"));
    host.Step();
    ASSERT_TRUE(Platform().TapButton("Hard"));
    host.Step();
    const platform::TextLabel* note = Find("DifficultyNote")->GetComponent<platform::TextLabel>();
    EXPECT_NE(note->text.find("too small for hard"), std::string::npos) << note->text;
    ASSERT_TRUE(Platform().TapButton("Size_9"));
    host.Step();
    ASSERT_TRUE(Platform().TapButton("Hard"));
    host.Step();
    EXPECT_EQ(note->text, "");
    ASSERT_TRUE(Platform().TapButton("PlayButton"));
    host.StepSeconds(1.0);
    EXPECT_EQ(SceneName(), scenes::kEndlessGameScene);
    EXPECT_EQ(Session().Recipe().width, 9);
    EXPECT_EQ(Session().Recipe().difficulty, app::Difficulty::Hard);
    Platform().TapKey(platform::Key::Back);
    host.StepSeconds(1.0);
    Platform().TapKey(platform::Key::Back);
    host.StepSeconds(1.0);
    EXPECT_EQ(SceneName(), app::Costanti::MAIN_MENU_SCENE);
}

TEST_F(EndlessTest, TheDailyBoardOfAPinnedDateIsThePinnedBoardAndItsWinCountsForTheStreak) {
    app::SetTodayForTesting(app::CivilDate{2026, 12, 23});  // a Wednesday: 6 x 6, hard
    Open(scenes::kDailyScene);
    ASSERT_TRUE(StepUntilPlaying());
    const model::Level& board = OnShow();
    EXPECT_EQ(board.Width(), 6);
    EXPECT_EQ(CountPaths(board), 1u);
    EXPECT_EQ(GradeOf(board), solver::kGradeWhatIf) << "the middle of the week needs one what-if";
    EXPECT_EQ(LevelHash(board), 879179525786462060ull);
    const std::string title = Find("ModeTitle")->GetComponent<platform::TextLabel>()->text;
    EXPECT_NE(title.find("Wed 23 Dec"), std::string::npos) << title;
    EXPECT_NE(title.find("Tricky"), std::string::npos) << title;

    Drag(SolutionSteps());
    Lift();
    EXPECT_EQ(app::ReadDailyStreak(Store(), {2026, 12, 23}).current, 1);
    host.StepSeconds(3.0);
    EXPECT_EQ(SceneName(), app::Costanti::MAIN_MENU_SCENE) << "one board a day, then home";
}

TEST(DailyCalendar, WeekdaysAndTheWeeksRise) {
    // Weekdays run from 1 for Monday to 7 for Sunday; 1 January 1970 was a Thursday, hence 4.
    EXPECT_EQ(app::IsoWeekday({1970, 1, 1}), 4);
    EXPECT_EQ(app::IsoWeekday({2026, 12, 21}), 1);
    EXPECT_EQ(app::IsoWeekday({2027, 1, 3}), 7);
    // From 28 February to 1 March is two days when the 29th lies between them, otherwise one.
    EXPECT_EQ(app::DayNumber({2000, 3, 1}) - app::DayNumber({2000, 2, 28}), 2) << "2000 was a leap year";
    EXPECT_EQ(app::DayNumber({1900, 3, 1}) - app::DayNumber({1900, 2, 28}), 1) << "1900 was not";
    int cells = 0, hard = 0;
    // Monday to Sunday of one week. Each day is held against the one before: the cell count may
    // stay or grow, and once hard is 1 no later day may be easy. With Wednesday hard, Thursday to
    // Sunday must be hard too.
    for (int day = 21; day <= 27; ++day) {
        app::BoardRecipe r = app::DailyRecipe({2026, 12, day});
        EXPECT_GE(r.width * r.height, cells) << day;
        EXPECT_GE(int(r.difficulty == app::Difficulty::Hard), hard) << day;
        cells = r.width * r.height;
        hard = r.difficulty == app::Difficulty::Hard;
    }
    // After the loop cells holds Sunday's board, the largest of the week.
    EXPECT_EQ(cells, 100);
}

// A board met before, in any mirror image or turn, is passed over; once every board made lately has
// been met the player is told that boards repeat.
TEST_F(EndlessTest, BoardsMetBeforeArePassedOverUntilNoNewOnesAreLeft) {
    const app::BoardRecipe recipe{5, 5, app::Difficulty::Easy};
    std::vector<model::Level> stream;
    for (uint64_t i = 0; i < 4; ++i)
        stream.push_back(*tools::Construct(app::OptionsFor(recipe, tools::StreamSeed(7, i))));
    Store().Open(build_secrets::kPrefsPassword, build_secrets::kPrefsSalt);
    app::SeenBoards met;
    met.Add(app::BoardKey(model::Level::TrasposeClockwise(stream[0])));  // met turned
    met.Store(Store(), recipe);
    Open(scenes::kEndlessGameScene, recipe, [](app::EndlessPlay& s) {
        s.seed = 7;
        s.mostRepeats = 3;
    });
    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_TRUE(SameBoard(OnShow(), stream[1]));
    EXPECT_FALSE(Session().RanOut());
    app::SeenBoards stored;
    stored.Load(Store(), recipe);
    EXPECT_EQ(stored.Size(), 2) << "the board on show is remembered";
    EXPECT_TRUE(stored.Has(app::BoardKey(model::Level::FlipVertical(stream[1]))));

    // The next three are all met: the third comes again, and the title says so.
    app::SeenBoards all;
    for (int i = 0; i < 4; ++i) all.Add(app::BoardKey(stream[size_t(i)]));
    for (uint64_t i = 4; i < 6; ++i)
        all.Add(app::BoardKey(*tools::Construct(app::OptionsFor(recipe, tools::StreamSeed(7, i)))));
    all.Store(Store(), recipe);
    Open(scenes::kEndlessGameScene, recipe, [](app::EndlessPlay& s) {
        s.seed = 7;
        s.mostRepeats = 3;
    });
    ASSERT_TRUE(StepUntilPlaying());
    EXPECT_TRUE(SameBoard(OnShow(), stream[2]));
    EXPECT_TRUE(Session().RanOut());
    EXPECT_EQ(log.Count("No new 5x5 easy boards left: boards met before come again"), 1);
    EXPECT_NE(Find("ModeTitle")->GetComponent<platform::TextLabel>()->text.find("no new boards"), std::string::npos);
}

TEST(SeenBoards, KeysNameABoardInEveryOrientationAndTheMemoryIsBounded) {
    const auto a = *tools::Construct(app::OptionsFor({6, 6, app::Difficulty::Hard}, 5));
    const auto b = *tools::Construct(app::OptionsFor({6, 6, app::Difficulty::Hard}, 6));
    const uint32_t k = app::BoardKey(a);
    using L = model::Level;
    for (const L& turned : {L::FlipHorizontal(a), L::FlipVertical(a), L::TrasposeClockwise(a),
                            L::TrasposeUnClockwise(a), L::FlipHorizontal(L::TrasposeClockwise(a))})
        EXPECT_EQ(app::BoardKey(turned), k);
    EXPECT_NE(app::BoardKey(b), k);

    app::SeenBoards seen;
    for (uint32_t i = 0; i < uint32_t(app::kSeenKept) + 5; ++i) seen.Add(i * 2654435761u);
    EXPECT_EQ(seen.Size(), app::kSeenKept);
    EXPECT_FALSE(seen.Has(0)) << "the oldest went first";
    EXPECT_TRUE(seen.Has(uint32_t(app::kSeenKept + 4) * 2654435761u));
}

// The daily week rises in thought; Sunday's board is the highest score of its candidates, which
// the maker picks alike wherever it runs.
TEST(DailyGrades, TheWeekRisesInThoughtAndCandidatesKeepTheHighestScore) {
    for (int day = 21; day <= 25; ++day) {  // Monday to Friday
        const app::CivilDate date{2026, 12, day};
        std::string error;
        const auto level = tools::Construct(app::DailyOptions(date), &error);
        ASSERT_TRUE(level) << error;
        EXPECT_EQ(GradeOf(*level), day <= 22 ? solver::kGradeDeduction : solver::kGradeWhatIf) << day;
    }
    EXPECT_GT(app::DailyPlanOf({2026, 12, 27}).candidates, 1);

    tools::ConstructOptions o = app::OptionsFor({6, 6, app::Difficulty::Hard}, 99);
    app::BoardMaker maker;
    maker.Begin(o, 3);
    while (!maker.Work(1000)) {}
    const auto made = maker.Take();
    ASSERT_TRUE(made);
    int best = -1;
    std::optional<model::Level> bestLevel;
    for (uint64_t i = 0; i < 3; ++i) {
        tools::ConstructOptions c = o;
        if (i > 0) c.seed = tools::StreamSeed(o.seed, i);
        const auto level = *tools::Construct(c);
        const int score = solver::GradeBoard(tools::BoardOf(level)).score;
        if (score > best) best = score, bestLevel = level;
    }
    EXPECT_EQ(made->score, best);
    EXPECT_TRUE(SameBoard(made->level, *bestLevel));
}

}  // namespace
}  // namespace gametest
