#include "model/board_text.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace {

using model::LevelBoard;

TEST(BoardText, ReadsWallsOnBothCellsAndWritesThemBack) {
    const LevelBoard b = model::ParseBoard("o o|o\n- . .\no o o");
    ASSERT_EQ(3, b.width);
    ASSERT_EQ(2, b.height);
    EXPECT_EQ(-1, b.Neighbor(1, model::kRight));
    EXPECT_EQ(-1, b.Neighbor(2, model::kLeft));
    EXPECT_EQ(-1, b.Neighbor(0, model::kBottom));
    EXPECT_EQ(-1, b.Neighbor(3, model::kTop));
    EXPECT_EQ(4, b.Neighbor(1, model::kBottom));
    EXPECT_EQ("o o|o/- . ./o o o", model::FormatBoard(b, true));
    EXPECT_EQ("o o|o\n- . .\no o o", model::FormatBoard(b));
    // Marks with no wall may be left out; "/" splits lines as newlines do.
    EXPECT_EQ(model::FormatBoard(model::ParseBoard("o o/o o")), model::FormatBoard(LevelBoard::Open(2, 2)));
}

TEST(BoardText, RandomBoardsRoundTripThroughTextAndLevel) {
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        LevelBoard b = LevelBoard::Open(1 + int(rng() % 6), 1 + int(rng() % 6));
        for (int r = 0; r < b.height; ++r)
            for (int c = 0; c < b.width; ++c)
                for (int side : {model::kRight, model::kBottom})
                    if (rng() % 3 == 0) b.AddWall(r, c, side);
        EXPECT_EQ(b.walls, model::ParseBoard(model::FormatBoard(b)).walls);
        EXPECT_EQ(b.walls, LevelBoard::Of(model::LevelOf(b)).walls);
    }
}

TEST(BoardText, RefusesWhatDoesNotFitTheForm) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "no rows of dots"},
        {"- -", "no rows of dots"},
        {"o o/o", "a row of 1 dots after rows of 2"},
        {"o o|", "a row must end on a dot"},
        {"o x o", "line 1, column 3: expected a dot"},
        {"o-o", "expected \" \" or \"|\""},
        {"o o/- ./- ./o o", "two lines of wall marks"},
        {"o o/- . ./o o", "a mark past the last dot"},
        {"o o/x ./o o", "expected \"-\" or \".\""},
        {"o o/- .", "after the last row of dots"},
    };
    for (const auto& c : cases) {
        try {
            model::ParseBoard(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.says)) << c.text << ": " << e.what();
        }
    }
}

}  // namespace
