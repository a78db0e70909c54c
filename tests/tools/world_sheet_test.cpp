// The pictures of a world that dotpath-curate draws, read back from their PNG files: one thumbnail
// a level, with its dots, walls and kept path where the level has them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "model/data_loader.h"
#include "tool_host.h"
#include "tools/batch/curation.h"
#include "tools/world_sheet.h"

namespace {

namespace sheet = tools::sheet;
using platform::Color;
using platform::Vec2;

int RunIn(const std::string& folder, const std::string& args) {
    std::string line = "cd '" + folder + "' && " DOTPATH_CURATE_EXE " " + args + " >out.txt 2>err.txt";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Png {
public:
    explicit Png(const std::string& path) {
        int n = 0;
        px_.reset(stbi_load(path.c_str(), &w_, &h_, &n, 3));
    }
    bool Ok() const { return bool(px_); }
    int W() const { return w_; }
    int H() const { return h_; }
    // Whether the pixel at p is within a few steps of the colour.
    bool Is(Vec2 p, Color c, int tolerance = 10) const {
        const int x = int(p.x), y = int(p.y);
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
        const unsigned char* q = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 3];
        auto near = [&](unsigned char v, float want) { return std::abs(int(v) - int(want * 255 + 0.5f)) <= tolerance; };
        return near(q[0], c.r) && near(q[1], c.g) && near(q[2], c.b);
    }

private:
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char[], Free> px_;
    int w_ = 0, h_ = 0;
};

// Boards of different shapes, each with a snake path row by row and walls between the rows
// except where the snake goes down, so every drawn part can be told from the others.
model::World SnakeWorld() {
    model::World world;
    const std::pair<int, int> sizes[] = {{2, 2}, {4, 3}, {3, 5}, {5, 5}, {6, 2}};
    for (auto [w, h] : sizes) {
        model::Level level = tools_test::OpenLevel(w, h);
        std::vector<model::Coordinates> path;
        for (int r = 0; r < h; ++r)
            for (int k = 0; k < w; ++k) path.emplace_back(r, r % 2 == 0 ? k : w - 1 - k);
        for (int r = 0; r + 1 < h; ++r) {
            const int down = r % 2 == 0 ? w - 1 : 0;
            for (int c = 0; c < w; ++c)
                if (c != down) tools_test::AddWall(level, r, c, model::kBottom);
        }
        level.SetSolution(path);
        level.SetPossibleSolutions(1);
        level.SetMinCurvesCount(2 * (h - 1));
        world.Levels().push_back(level);
    }
    return world;
}

TEST(WorldSheet, OneThumbnailPerLevelWithItsDotsWallsAndPath) {
    tools_test::TempDir dir;
    const model::World world = SnakeWorld();
    tools_test::WriteText(dir.File("w.json"), model::WriteWorld(world));
    ASSERT_EQ(RunIn(dir.Path(), "w.json --sheet sheet.png"), 0) << tools_test::ReadText(dir.File("err.txt"));
    EXPECT_EQ(tools_test::ReadText(dir.File("w.json")), model::WriteWorld(world)) << "a picture changes no file";
    // The sheet shows the file's order; sorted, the order would differ.
    model::World sorted = world;
    tools::curation::SortNatural(sorted);
    const auto& levels = world.Levels();
    ASSERT_NE(model::WriteWorld(sorted), model::WriteWorld(world)) << "the file's order is not the sorted one";

    Png png(dir.File("sheet.png"));
    ASSERT_TRUE(png.Ok());
    const sheet::SheetLayout layout = sheet::LayoutSheet(int(levels.size()));
    ASSERT_EQ(png.W(), layout.Width());
    ASSERT_EQ(png.H(), layout.Height());
    ASSERT_GT(layout.rows * layout.columns, int(levels.size())) << "the test needs an empty slot";

    // A slot holds a thumbnail exactly when there is a level for it.
    int thumbnails = 0;
    for (int slot = 0; slot < layout.rows * layout.columns; ++slot) {
        const Vec2 corner = layout.TileAt(slot) + Vec2{2, 2};
        if (png.Is(corner, sheet::colors::kTile, 2))
            ++thumbnails;
        else
            EXPECT_TRUE(png.Is(corner, sheet::colors::kSheet, 2)) << "slot " << slot;
    }
    EXPECT_EQ(thumbnails, int(levels.size()));

    for (size_t i = 0; i < levels.size(); ++i) {
        const model::Level& level = levels[i];
        const int w = level.Width(), h = level.Height();
        const sheet::BoardPlace board = layout.Board(int(i), w, h);
        SCOPED_TRACE("level " + std::to_string(i + 1) + ", " + std::to_string(w) + " x " + std::to_string(h));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) EXPECT_TRUE(png.Is(board.Cell(r, c), sheet::colors::kDot)) << r << "," << c;
        // No dot past the board's right and bottom edges, inside the thumbnail's square.
        const int side = std::max(w, h);
        if (w < side) {
            EXPECT_FALSE(png.Is(board.Cell(0, w), sheet::colors::kDot));
        }
        if (h < side) {
            EXPECT_FALSE(png.Is(board.Cell(h, 0), sheet::colors::kDot));
        }

        // Between two neighbours: the wall, the path when it steps there, else the tile.
        const auto& path = *level.Solution();
        auto onPath = [&](int r0, int c0, int r1, int c1) {
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                auto a = path[k], b = path[k + 1];
                if ((a.Row() == r0 && a.Column() == c0 && b.Row() == r1 && b.Column() == c1) ||
                    (a.Row() == r1 && a.Column() == c1 && b.Row() == r0 && b.Column() == c0))
                    return true;
            }
            return false;
        };
        for (const auto& cell : level.Cells()) {
            const int r = cell->Row(), c = cell->Column();
            for (auto [edge, dr, dc] : {std::tuple{model::kRight, 0, 1}, std::tuple{model::kBottom, 1, 0}}) {
                if (r + dr >= h || c + dc >= w) continue;
                const Vec2 a = board.Cell(r, c), b = board.Cell(r + dr, c + dc);
                const Vec2 mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
                const Color want = cell->HasWall(edge)            ? sheet::colors::kWall
                                   : onPath(r, c, r + dr, c + dc) ? sheet::colors::kPath
                                                                  : sheet::colors::kTile;
                EXPECT_TRUE(png.Is(mid, want)) << "between " << r << "," << c << " and " << r + dr << "," << c + dc;
            }
        }
    }
}

TEST(WorldSheet, PlotIsWrittenAndAPictureThatCannotBeWrittenIsAnError) {
    tools_test::TempDir dir;
    tools_test::WriteText(dir.File("w.json"), model::WriteWorld(SnakeWorld()));
    ASSERT_EQ(RunIn(dir.Path(), "w.json --plot plot.png --out o.json"), 0);
    Png plot(dir.File("plot.png"));
    ASSERT_TRUE(plot.Ok());
    EXPECT_EQ(plot.W(), sheet::PlotLayout{}.width);

    // A folder where the picture should go (refused before any work), and a folder that cannot be
    // written: the error says so, and nothing is left half written.
    ASSERT_EQ(::mkdir(dir.File("taken.png").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("locked").c_str(), 0555), 0);
    std::vector<std::string> targets{"taken.png"};
    if (::geteuid() != 0) targets.push_back("locked/sheet.png");  // root writes there anyway
    for (const std::string& target : targets) {
        for (const char* option : {"--sheet", "--plot"}) {
            SCOPED_TRACE(std::string(option) + " " + target);
            const bool folder = target == "taken.png";
            EXPECT_EQ(RunIn(dir.Path(), std::string("w.json ") + option + " " + target + " --out o2.json"),
                      folder ? 2 : 1);
            EXPECT_NE(tools_test::ReadText(dir.File("err.txt")).find(folder ? "is a folder" : "not written"),
                      std::string::npos);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("locked")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.png")));
}

}  // namespace
