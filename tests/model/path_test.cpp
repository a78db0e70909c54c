// The rules of a path: which steps it may take on a board, why the others are refused, and when it
// covers the board.
#include "model/path.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "model/level.h"
#include "tests/support/boards.h"

namespace {

using model::BoardView;
using model::Coordinates;
using model::LevelBoard;
using model::Path;
using model::Refusal;

using Wall = std::tuple<int, int, int>;  // row, column, side; flagged on that cell only
using Cells = std::vector<std::pair<int, int>>;

using test_boards::FlagOneSide;
using test_boards::LevelOfText;

struct StepCase {
    std::string name;
    const char* board;
    std::vector<Wall> oneSided;  // flags on one cell only, added to the board
    Cells steps;                 // every step but the last is allowed
    Refusal last;
};

TEST(PathRules, StepsAndRefusals) {
    const char* const kOpen = "o o o/o o o/o o o";
    const char* const kWallRightOfCentre = "o o o/o o|o/o o o";
    const std::vector<StepCase> cases = {
        {"any cell of the board starts a path", kOpen, {}, {{2, 1}}, Refusal::None},
        {"a start above the board", kOpen, {}, {{-1, 0}}, Refusal::OutsideBoard},
        {"a start right of the board", kOpen, {}, {{0, 3}}, Refusal::OutsideBoard},
        {"a step off the bottom edge", kOpen, {}, {{2, 0}, {3, 0}}, Refusal::OutsideBoard},
        {"a step off the left edge", kOpen, {}, {{1, 0}, {1, -1}}, Refusal::OutsideBoard},
        {"steps up, right, down and left", kOpen, {}, {{1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}}, Refusal::None},
        {"diagonal", kOpen, {}, {{1, 1}, {0, 0}}, Refusal::NotNeighbour},
        {"jump of two cells", kOpen, {}, {{1, 0}, {1, 2}}, Refusal::NotNeighbour},
        {"jump of two, down", kOpen, {}, {{0, 0}, {2, 0}}, Refusal::NotNeighbour},
        {"the last cell again", kOpen, {}, {{1, 1}, {1, 1}}, Refusal::OnPath},
        {"back onto the previous cell", kOpen, {}, {{1, 1}, {1, 2}, {1, 1}}, Refusal::OnPath},
        {"back onto an earlier cell", kOpen, {}, {{1, 1}, {1, 2}, {0, 2}, {0, 1}, {1, 1}}, Refusal::OnPath},
        {"wall on top of the cell left", kOpen, {{1, 1, 0}}, {{1, 1}, {0, 1}}, Refusal::Wall},
        {"wall right of the cell left", kWallRightOfCentre, {}, {{1, 1}, {1, 2}}, Refusal::Wall},
        {"wall below the cell left", kOpen, {{1, 1, 2}}, {{1, 1}, {2, 1}}, Refusal::Wall},
        {"wall left of the cell left", kOpen, {{1, 1, 3}}, {{1, 1}, {1, 0}}, Refusal::Wall},
        {"wall only on the cell entered", kOpen, {{2, 1, 0}}, {{1, 1}, {2, 1}}, Refusal::None},
        {"wall only on the cell entered, left", kOpen, {{1, 0, 1}}, {{1, 1}, {1, 0}}, Refusal::None},
        {"a wall on another side", kWallRightOfCentre, {}, {{1, 1}, {0, 1}}, Refusal::None},
        {"on the path before the wall", kOpen, {{1, 2, 3}}, {{1, 1}, {1, 2}, {1, 1}}, Refusal::OnPath},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        model::Level level = LevelOfText(c.board);
        for (auto [r, col, side] : c.oneSided) FlagOneSide(level, r, col, side);
        const LevelBoard board = LevelBoard::Of(level);
        Path path;
        for (size_t i = 0; i + 1 < c.steps.size(); ++i) {
            auto [r, col] = c.steps[i];
            ASSERT_EQ(path.Extend(board.View(), {r, col}), Refusal::None) << "step " << i;
        }
        const Coordinates last(c.steps.back().first, c.steps.back().second);
        const std::vector<Coordinates> before = path.Cells();
        EXPECT_EQ(path.Check(board.View(), last), c.last);
        EXPECT_EQ(path.CanExtend(board.View(), last), c.last == Refusal::None);
        EXPECT_EQ(path.Extend(board.View(), last), c.last);
        if (c.last == Refusal::None) {
            EXPECT_EQ(path.Length(), int(before.size()) + 1);
            EXPECT_EQ(path.Last(), last);
        } else {
            EXPECT_EQ(path.Cells(), before) << "a refused step leaves the path as it was";
        }
    }
}

TEST(PathRules, CoversWhenEveryCellOfTheBoardIsOnThePath) {
    const LevelBoard one = model::ParseBoard("o");
    Path single;
    EXPECT_FALSE(single.Covers(one.View()));
    single.Extend(one.View(), {0, 0});
    EXPECT_TRUE(single.Covers(one.View()));

    const LevelBoard board = model::ParseBoard("o o o/o o o");
    Path path;
    const Cells serpentine = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}};
    for (auto [r, c] : serpentine) {
        EXPECT_FALSE(path.Covers(board.View()));
        ASSERT_EQ(path.Extend(board.View(), {r, c}), Refusal::None);
    }
    EXPECT_TRUE(path.Covers(board.View()));
    EXPECT_FALSE(path.Covers(BoardView{3, 3, {}})) << "a larger board is not covered";
    EXPECT_FALSE(path.Covers(BoardView{2, 3, {}})) << "cells off the other board";

    path.Clear();
    EXPECT_TRUE(path.Empty());
    EXPECT_FALSE(path.Covers(board.View()));
}

TEST(PathRules, ABoardFromALevelKeepsEachCellsOwnFlags) {
    // Cells listed out of order, one-sided flags, a cell outside the board and a missing cell.
    model::Level level(2, 2);
    // The list holds (1, 1), (0, 0), (5, 0) and (0, 1), while (1, 0) is absent. The board must
    // place flags by each cell's own row and column, not by its place in the list.
    level.Cells().push_back(std::make_shared<model::Cell>(1, 1, std::array<bool, 4>{true, false, false, false}));
    level.Cells().push_back(std::make_shared<model::Cell>(0, 0, std::array<bool, 4>{false, true, false, false}));
    level.Cells().push_back(std::make_shared<model::Cell>(5, 0, std::array<bool, 4>{true, true, true, true}));
    level.Cells().push_back(std::make_shared<model::Cell>(0, 1));
    const LevelBoard board = LevelBoard::Of(level);
    EXPECT_EQ(board.width, 2);
    EXPECT_EQ(board.height, 2);
    // One byte per cell at row * width + column, with bit s for side s. The right side of (0, 0)
    // gives 0b0010 at index 0, and the top of (1, 1) gives 0b0001 at index 3. The absent (1, 0)
    // reads as 0, and (5, 0) leaves no trace.
    EXPECT_EQ(board.walls, (std::vector<uint8_t>{0b0010, 0, 0, 0b0001}));
    // The wall is flagged on (0, 0) alone, so leaving that cell is blocked while entering it from
    // (0, 1) is allowed.
    EXPECT_FALSE(model::CanStep(board.View(), {0, 0}, {0, 1}));
    EXPECT_TRUE(model::CanStep(board.View(), {0, 1}, {0, 0}));

    // A size no file of cells could fill is read as a board without flags, not allocated.
    const LevelBoard huge = LevelBoard::Of(model::Level(1 << 20, 1 << 20));
    // The sides multiply to 2 to the power 40, too much for a 32-bit int. With no flags stored,
    // stepping must still work, so an empty wall list counts as no walls.
    EXPECT_TRUE(huge.walls.empty());
    EXPECT_TRUE(model::CanStep(huge.View(), {7, 7}, {7, 8}));
}

// A finger's moves, one cell each, with and without "drag back to undo": the path that remains.
TEST(PathRules, DragBackUndoesOnlyWhenAskedAndOnlyOntoThePreviousCell) {
    struct Case {
        std::string name;
        bool undo;
        Cells moves;
        Cells path;  // what remains
        std::vector<model::Move> results;
    };
    using M = model::Move;
    const std::vector<Case> cases = {
        {"off: back is refused as before",
         false,
         {{0, 0}, {0, 1}, {0, 0}},
         {{0, 0}, {0, 1}},
         {M::Extended, M::Extended, M::Refused}},
        {"on: back takes the last step off",
         true,
         {{0, 0}, {0, 1}, {0, 0}},
         {{0, 0}},
         {M::Extended, M::Extended, M::Undone}},
        {"on: back and back again, then forward",
         true,
         {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 0}, {1, 0}},
         {{0, 0}, {1, 0}},
         {M::Extended, M::Extended, M::Extended, M::Undone, M::Undone, M::Extended}},
        {"on: an earlier cell is still refused",
         true,
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         {M::Extended, M::Extended, M::Extended, M::Extended, M::Refused}},
        {"on: the only cell cannot be undone", true, {{1, 1}, {1, 1}}, {{1, 1}}, {M::Extended, M::Refused}},
        {"on: back over a wall still undoes",
         true,
         {{1, 1}, {1, 2}, {1, 1}},
         {{1, 1}},
         {M::Extended, M::Extended, M::Undone}},
    };
    // (1, 2) alone flags the wall on its left: the step in is allowed and a step back out would be
    // refused, but taking a step off retraces the path and asks no step rule.
    model::Level level = LevelOfText("o o o/o o o/o o o");
    FlagOneSide(level, 1, 2, model::kLeft);
    const LevelBoard board = LevelBoard::Of(level);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path path;
        std::vector<model::Move> results;
        for (auto [r, col] : c.moves) results.push_back(path.Apply(board.View(), {r, col}, {.dragBackUndoes = c.undo}));
        EXPECT_EQ(results, c.results);
        Cells left;
        for (const Coordinates& cell : path.Cells()) left.emplace_back(cell.Row(), cell.Column());
        EXPECT_EQ(left, c.path);
    }
}

}  // namespace

namespace {

// A touch on a kept path: where the finger goes down decides what of the path stays.
TEST(PathTouch, AKeptPathResumesAtItsEndIsCutBackOnItselfAndStartsAgainElsewhere) {
    using M = model::Move;
    struct Case {
        const char* name;
        bool keep;
        Cells before;  // the path when the finger goes down
        std::pair<int, int> touch;
        M result;
        Cells after;
    };
    const std::vector<Case> cases = {
        {"off: a touch starts afresh", false, {{0, 0}, {0, 1}}, {0, 1}, M::Extended, {{0, 1}}},
        {"off: off the board nothing starts", false, {}, {5, 5}, M::Refused, {}},
        {"on: an empty path starts", true, {}, {1, 1}, M::Extended, {{1, 1}}},
        {"on: its end resumes it", true, {{0, 0}, {0, 1}, {1, 1}}, {1, 1}, M::Resumed, {{0, 0}, {0, 1}, {1, 1}}},
        {"on: an earlier cell cuts it back", true, {{0, 0}, {0, 1}, {1, 1}}, {0, 1}, M::Cut, {{0, 0}, {0, 1}}},
        {"on: its first cell keeps only that", true, {{0, 0}, {0, 1}}, {0, 0}, M::Cut, {{0, 0}}},
        {"on: a cell off the path starts again", true, {{0, 0}, {0, 1}}, {2, 2}, M::Restarted, {{2, 2}}},
        {"on: off the board keeps the path", true, {{0, 0}, {0, 1}}, {3, 0}, M::Refused, {{0, 0}, {0, 1}}},
    };
    const LevelBoard board = LevelBoard::Open(3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path path;
        for (auto [r, col] : c.before) ASSERT_EQ(path.Extend(board.View(), {r, col}), Refusal::None);
        EXPECT_EQ(path.Touch(board.View(), {c.touch.first, c.touch.second}, {.keepOnLift = c.keep}), c.result);
        Cells left;
        for (const Coordinates& cell : path.Cells()) left.emplace_back(cell.Row(), cell.Column());
        EXPECT_EQ(left, c.after);
    }
}

// Both forgiving rules together: a slip costs no more than the steps it undid. A path of five
// cells, the finger lifts, goes down on its end and drags back two, then on: three cells of work
// kept, and the path goes on as if the two had never been drawn.
TEST(PathTouch, WithBothRulesASlipCostsOnlyTheStepsItUndid) {
    const LevelBoard board = LevelBoard::Open(3, 3);
    const model::PathOptions both{.dragBackUndoes = true, .keepOnLift = true};
    Path path;
    for (Coordinates c : {Coordinates{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}})
        ASSERT_EQ(path.Apply(board.View(), c, both), model::Move::Extended);
    Path cut = path;
    // The finger lifted; it comes down on the end and drags back twice.
    EXPECT_EQ(path.Touch(board.View(), {1, 1}, both), model::Move::Resumed);
    EXPECT_EQ(path.Apply(board.View(), {1, 2}, both), model::Move::Undone);
    EXPECT_EQ(path.Apply(board.View(), {0, 2}, both), model::Move::Undone);
    EXPECT_EQ(path.Length(), 3);
    // Or it comes down on (0, 2) at once: the same three cells.
    EXPECT_EQ(cut.Touch(board.View(), {0, 2}, both), model::Move::Cut);
    EXPECT_EQ(cut.Cells(), path.Cells());
    // And goes on from there.
    EXPECT_EQ(cut.Apply(board.View(), {1, 2}, both), model::Move::Extended);
}

}  // namespace

namespace {

TEST(NextStepHint, GoesOnAlongTheSolutionInTheDirectionDrawnOrMarksTheFirstWrongCell) {
    using C = Coordinates;
    const std::vector<C> solution = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}};
    struct Case {
        const char* name;
        std::vector<C> path;
        int agreeing;
        std::vector<C> next;
        bool wrong;
        C firstWrong;
    };
    const std::vector<Case> cases = {
        {"nothing drawn: where it starts", {}, 0, {{0, 0}, {0, 1}, {0, 2}}, false, {}},
        {"on the way", {{0, 0}, {0, 1}}, 2, {{0, 2}, {1, 2}, {1, 1}}, false, {}},
        {"from the other end", {{1, 0}, {1, 1}}, 2, {{1, 2}, {0, 2}, {0, 1}}, false, {}},
        {"near the end: what is left", {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}}, 5, {{1, 0}}, false, {}},
        {"gone wrong: its first wrong cell", {{0, 0}, {0, 1}, {1, 1}, {1, 2}}, 2, {}, true, {1, 1}},
        {"started elsewhere", {{0, 1}}, 0, {}, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const model::NextStepHint hint = model::HintNextSteps(c.path, solution, 3);
        EXPECT_EQ(hint.agreeing, c.agreeing);
        EXPECT_EQ(hint.next, c.next);
        EXPECT_EQ(hint.wrong, c.wrong);
        if (c.wrong) {
            EXPECT_EQ(hint.firstWrong, c.firstWrong);
        }
    }
    EXPECT_TRUE(model::HintNextSteps({{0, 0}}, {}, 3).next.empty()) << "no solution, no hint";
}

}  // namespace
