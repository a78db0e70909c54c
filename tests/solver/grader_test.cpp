#include "puzzle/grader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/construct.h"
#include "puzzle/solver.h"
#include "tests/support/boards.h"

namespace {

using solver::Board;
using solver::GradeStep;

using Edge = std::pair<int, int>;  // dots a < b
using Path = std::set<Edge>;

// Whether every cell not yet on the path can be reached from the head through free cells (else no
// covering path goes on from here).
bool Linked(const Board& board, const std::vector<bool>& on, int head, int free) {
    std::vector<bool> seen(on.size(), false);
    std::vector<int> stack{head};
    int reached = 0;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        for (int side = 0; side < 4; ++side) {
            const int d = board.Neighbor(c, side);
            if (d < 0 || on[size_t(d)] || seen[size_t(d)]) continue;
            seen[size_t(d)] = true;
            ++reached;
            stack.push_back(d);
        }
    }
    return reached == free;
}

// Every covering path of a small board as its set of edges, each path once (not once per end).
std::vector<Path> AllPaths(const Board& board) {
    std::vector<Path> out;
    const int n = board.Cells();
    std::vector<int> path;
    std::vector<bool> on(size_t(n), false);
    auto walk = [&](auto& self, int cell) -> void {
        path.push_back(cell);
        on[size_t(cell)] = true;
        if (int(path.size()) == n) {
            if (path.front() <= path.back()) {  // one direction of each path
                Path p;
                for (size_t i = 0; i + 1 < path.size(); ++i)
                    p.insert({std::min(path[i], path[i + 1]), std::max(path[i], path[i + 1])});
                out.push_back(std::move(p));
            }
        } else if (Linked(board, on, cell, n - int(path.size()))) {
            for (int side = 0; side < 4; ++side) {
                const int next = board.Neighbor(cell, side);
                if (next >= 0 && !on[size_t(next)]) self(self, next);
            }
        }
        on[size_t(cell)] = false;
        path.pop_back();
    };
    for (int c = 0; c < n; ++c) walk(walk, c);
    return out;
}

Board RandomBoard(std::mt19937& rng) {
    const int w = 1 + int(rng() % 5), h = 1 + int(rng() % 4);
    Board b = Board::Open(w, h);
    const int walls = int(rng() % unsigned(w * h));
    for (int i = 0; i < walls; ++i) b.AddWall(int(rng() % unsigned(h)), int(rng() % unsigned(w)), int(rng() % 4));
    return b;
}

// Replays a graded solve against every covering path: each deduction and trial must hold in
// every path that agrees with the choices made before it; a free choice must leave both ways
// open; and the end is exactly one path, the one the trace spells out.
void ExpectSound(const Board& board, const solver::Grade& grade, const std::vector<GradeStep>& trace,
                 std::vector<Path> paths, const std::string& where) {
    if (paths.empty()) {
        EXPECT_EQ(grade.grade, solver::kGradeNoPath) << where;
        EXPECT_EQ(grade.score, -1) << where;
        return;
    }
    ASSERT_GE(grade.grade, solver::kGradeWalkable) << where;
    Path fixedUsed;
    for (size_t k = 0; k < trace.size(); ++k) {
        const GradeStep& step = trace[k];
        const Edge e{step.a, step.b};
        auto agrees = [&](const Path& p) { return p.count(e) == (step.used ? 1u : 0u); };
        const size_t agreeing = size_t(std::count_if(paths.begin(), paths.end(), agrees));
        const std::string at = where + " step " + std::to_string(k);
        switch (step.how) {
            case GradeStep::How::Free:
                EXPECT_GT(agreeing, 0u) << at;
                EXPECT_LT(agreeing, paths.size()) << at << ": a free choice has another way";
                break;
            case GradeStep::How::Beyond: EXPECT_GT(agreeing, 0u) << at; break;
            default: EXPECT_EQ(agreeing, paths.size()) << at << ": a deduction failed a covering path"; break;
        }
        std::erase_if(paths, [&](const Path& p) { return !agrees(p); });
        if (step.used) fixedUsed.insert(e);
    }
    ASSERT_EQ(paths.size(), 1u) << where << ": what the grader fixed has exactly one completion";
    if (board.Cells() > 1) {
        EXPECT_EQ(fixedUsed, paths.front()) << where;
    }
}

TEST(Grader, SoundOnThousandsOfRandomSmallBoards) {
    std::mt19937 rng(20261231);
    int graded[solver::kGradeCount + 1] = {};
    for (int i = 0; i < 3000; ++i) {
        const Board board = RandomBoard(rng);
        std::vector<Path> paths = AllPaths(board);
        // The listing agrees with the exact solver.
        const solver::Result exact = solver::SolveAll(board, solver::Method::Enumerate, true);
        const uint64_t directed = board.Cells() == 1 ? 1 : 2 * paths.size();
        ASSERT_EQ(exact.directedCount, directed) << "board " << i;
        std::vector<GradeStep> trace;
        const solver::Grade grade = solver::GradeBoard(board, &trace);
        ExpectSound(board, grade, trace, std::move(paths), "board " + std::to_string(i));
        ++graded[grade.grade + 1];
        // Same board, same figures.
        const solver::Grade again = solver::GradeBoard(board);
        EXPECT_EQ(again.grade, grade.grade);
        EXPECT_EQ(again.score, grade.score);
    }
    // The sample reaches every tier the small boards have.
    EXPECT_GT(graded[0], 0);  // no path
    EXPECT_GT(graded[1], 0);  // walkable
    EXPECT_GT(graded[2], 0);  // deduction
    EXPECT_GT(graded[3], 0);  // one what-if
}

// Larger walled boards, where the nested trials and the exact search's free choices come in.
// Listing every covering path costs more here, so it is done for every nested board and one in fifty of
// the others, when they have at most a few thousand paths.
TEST(Grader, SoundOnLargerWalledBoards) {
    std::mt19937 rng(7);
    int nested = 0, free = 0;
    for (int i = 0; i < 1500; ++i) {
        Board board = Board::Open(6, 5);
        const int walls = 6 + int(rng() % 11);
        for (int k = 0; k < walls; ++k) board.AddWall(int(rng() % 5), int(rng() % 6), int(rng() % 4));
        std::vector<GradeStep> trace;
        const solver::Grade grade = solver::GradeBoard(board, &trace);
        if (grade.grade != solver::kGradeNested && i % 50 != 0) continue;
        const uint64_t directed = solver::SolveAll(board, solver::Method::Auto).directedCount;
        if (directed > 4000) continue;  // too many to list
        std::vector<Path> paths = AllPaths(board);
        ASSERT_EQ(2 * paths.size(), directed);
        ExpectSound(board, grade, trace, std::move(paths), "6 x 5 board " + std::to_string(i));
        nested += grade.grade == solver::kGradeNested;
        free += grade.freeChoices > 0;
    }
    EXPECT_GT(nested, 5);
    EXPECT_GT(free, 0);
}

TEST(Grader, SoundOnUniqueConstructedBoards) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        tools::ConstructOptions o;
        o.width = 4 + int(seed % 2);
        o.height = 4;
        o.minimalWalls = true;
        o.seed = seed;
        const auto level = tools::Construct(o);
        ASSERT_TRUE(level);
        const Board board = Board::Of(*level);
        std::vector<GradeStep> trace;
        const solver::Grade grade = solver::GradeBoard(board, &trace);
        std::vector<Path> paths = AllPaths(board);
        ASSERT_EQ(paths.size(), 1u);
        ExpectSound(board, grade, trace, std::move(paths), "seed " + std::to_string(seed));
        EXPECT_EQ(grade.freeChoices, 0);  // a unique board never leaves a free choice
        EXPECT_LE(grade.grade, solver::kGradeWhatIf);
    }
}

TEST(Grader, GradesOfHandMadeBoards) {
    struct Case {
        const char* name;
        std::string_view board;
        int grade;
    };
    const std::vector<Case> cases = {
        // A snake: every dot has two ways or is a dead end.
        {"corridor",
         "o o o\n"
         "- - .\n"
         "o o o\n"
         ". - -\n"
         "o o o",
         solver::kGradeWalkable},
        // Open 1 x 4: the two end dots have one neighbour each.
        {"line", "o o o o", solver::kGradeWalkable},
        // A unique 4 x 3 board: the local rules stall, the loop and region rules go on.
        {"deduction", test_boards::kDeductionBoard, solver::kGradeDeduction},
        // A unique 4 x 4 board that needs one what-if.
        {"what-if", test_boards::kWhatIfBoard, solver::kGradeWhatIf},
        // Three dots in an L with a fourth cut off: no covering path.
        {"no path",
         "o o\n"
         ". -\n"
         "o|o",
         solver::kGradeNoPath},
    };
    for (const Case& c : cases) {
        const Board board = model::ParseBoard(c.board);
        std::vector<GradeStep> trace;
        const solver::Grade g = solver::GradeBoard(board, &trace);
        EXPECT_EQ(g.grade, c.grade) << c.name << ": " << solver::GradeName(g.grade);
        ExpectSound(board, g, trace, AllPaths(board), c.name);
        if (g.grade >= 0) {
            EXPECT_GE(g.score, g.grade * 1000) << c.name;
            EXPECT_LT(g.score, g.grade * 1000 + 1000) << c.name;
        }
    }
    EXPECT_EQ(solver::GradeBoard(Board::Open(1, 1)).grade, solver::kGradeWalkable);
    // Past the searched size only the deductions run: a big corridor is still walkable, a big open
    // board is left unfinished.
    const solver::Grade big = solver::GradeBoard(test_boards::Corridor(40, 12));
    EXPECT_EQ(big.grade, solver::kGradeWalkable);
    EXPECT_FALSE(big.unfinished);
    const solver::Grade open = solver::GradeBoard(Board::Open(21, 21));
    EXPECT_EQ(open.grade, solver::kGradeNested);
    EXPECT_TRUE(open.unfinished);
    EXPECT_GT(open.beyond, 0);
    EXPECT_STREQ(solver::GradeName(solver::kGradeWhatIf), "one what-if");
    EXPECT_STREQ(solver::GradeWord(solver::kGradeNested), "Fiendish");
    EXPECT_STREQ(solver::GradeWord(solver::kGradeWalkable), "Warm-up");
}

// The figures of boards that need nested trials, pinned: the costly tier's work is what orders the
// shipped worlds, so a faster solve must give exactly these. The boards are the last levels of
// three shipped worlds. Graded a turn at a time, each gives the same figures and steps.
TEST(Grader, NestedBoardsKeepTheirFiguresAndATurnAtATimeGivesTheSame) {
    struct Case {
        const char* name;
        const char* board;
        int score, whatIfTrials, whatIfSettled, nestedTrials, nestedSettled, freeChoices;
    };
    const std::vector<Case> cases = {
        {"6 x 8",
         "o o o o o o\n. . . - - .\no o o|o o o\no o o o o o\n- . . . . .\no o o o o|o\n. . - - - .\n"
         "o|o o o o o\n. . . - . .\no o o o o o\n. - . . . .\no o o|o o o\n. . . . - .\no o o|o o o",
         3583, 1617, 30, 33, 8, 8},
        {"7 x 7",
         "o o o o o|o o\no o|o o o o o\n. . . - . - .\no o o o o o o\no|o o o o o o\n. . . - . . .\n"
         "o|o o o o o|o\n. . . - . . .\no o|o o o|o|o\n. - - - . . .\no o o o o o o",
         3334, 1239, 10, 32, 3, 13},
        {"8 x 8",
         "o o o o o o|o o\n. . - - . . . .\no o o o o o o o\no o o o o|o o o\n. . - . . . - .\n"
         "o o o o o|o o o\n- . - . . - - .\no o o o|o|o o o\n. . . - . . . .\no o o o o|o o o\n"
         ". - . - . . . -\no o o o o o o o\no o o o|o o o o",
         3654, 4307, 30, 42, 13, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = model::ParseBoard(c.board);
        std::vector<GradeStep> trace;
        const solver::Grade g = solver::GradeBoard(board, &trace);
        EXPECT_EQ(g.grade, solver::kGradeNested);
        EXPECT_EQ(g.score, c.score);
        EXPECT_EQ(g.whatIfTrials, c.whatIfTrials);
        EXPECT_EQ(g.whatIfSettled, c.whatIfSettled);
        EXPECT_EQ(g.nestedTrials, c.nestedTrials);
        EXPECT_EQ(g.nestedSettled, c.nestedSettled);
        EXPECT_EQ(g.freeChoices, c.freeChoices);
        EXPECT_EQ(g.beyond, 0);

        std::vector<GradeStep> stepped;
        solver::GradeRun run(board, &stepped);
        int turns = 1;
        while (!run.Step()) ++turns;
        EXPECT_GT(turns, 10) << "the solve is cut into turns";
        EXPECT_TRUE(run.Step()) << "and stays done";
        EXPECT_EQ(run.Result().score, g.score);
        EXPECT_EQ(run.Result().whatIfTrials, g.whatIfTrials);
        EXPECT_EQ(run.Result().nestedTrials, g.nestedTrials);
        ASSERT_EQ(stepped.size(), trace.size());
        for (size_t i = 0; i < trace.size(); ++i) {
            EXPECT_EQ(stepped[i].a, trace[i].a);
            EXPECT_EQ(stepped[i].b, trace[i].b);
            EXPECT_EQ(stepped[i].used, trace[i].used);
            EXPECT_EQ(stepped[i].how, trace[i].how);
        }
    }
    // Boards that end before any turn: no size, one dot, no path.
    for (const Board& b : {Board::Open(0, 3), Board::Open(1, 1), model::ParseBoard("o o\n. -\no|o")}) {
        solver::GradeRun run(b);
        EXPECT_TRUE(run.Done());
        EXPECT_EQ(run.Result().grade, solver::GradeBoard(b).grade);
    }
}

}  // namespace
