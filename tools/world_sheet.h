#pragma once
// A world at a glance: every level as a thumbnail in a grid (walls, the kept path faint, its
// number, solutions and turns beneath, and its grade when grades are given), and the world's
// difficulty curve (solutions on a log scale and fewest turns, level by level, and the grade's
// score when grades are given). Both are drawn through a Painter, so the same pictures
// go to a PNG (ScenePainter: scene objects the platform's renderer draws offscreen) and to the
// curation window's strip (its ImGui draw list).
//
// Coordinates are pixels, origin top-left, y down.
#include <string>
#include <vector>

#include "model/level.h"
#include "model/world.h"
#include "platform/core/math.h"
#include "platform/graphics.h"
#include "puzzle/grader.h"

namespace tools::sheet {

using platform::Color;
using platform::Vec2;

class Painter {
public:
    virtual ~Painter() = default;
    virtual void Rect(float x, float y, float w, float h, Color color) = 0;
    virtual void Circle(float cx, float cy, float radius, Color color) = 0;
    virtual void Line(const std::vector<Vec2>& points, float width, Color color) = 0;
    // One line of text in the box, centred vertically; size in pixels.
    virtual void Text(float x, float y, float w, float h, const std::string& text, float size, Color color,
                      platform::TextAlign align, bool bold = false) = 0;
};

namespace colors {
inline const Color kSheet = Color::Rgb(0x1d2433);
inline const Color kTile = Color::Rgb(0x2a3347);
inline const Color kDot = Color::Rgb(0x8fa0d8);
inline const Color kWall = Color::Rgb(0xffd166);
// The kept path, faint: drawn opaque in a colour near the tile's, so overlaps do not darken.
inline const Color kPath = Color::Rgb(0x4a6a7a);
inline const Color kText = Color::Rgb(0xdde3f0);
inline const Color kDim = Color::Rgb(0x9aa6bf);
inline const Color kSolutions = Color::Rgb(0x6fd3a8);
inline const Color kTurns = Color::Rgb(0xf28b82);
inline const Color kGrid = Color::Rgb(0x39445c);
inline const Color kGrade = Color::Rgb(0xc39bff);
}  // namespace colors

// Where a level's board sits inside its thumbnail.
struct BoardPlace {
    float x = 0, y = 0;  // centre of the cell (0, 0)
    float pitch = 0;     // pixels from one cell's centre to the next
    Vec2 Cell(int row, int column) const { return {x + pitch * float(column), y + pitch * float(row)}; }
};
// A board of w x h cells centred in the square of side `side` at (x, y).
BoardPlace PlaceBoard(int w, int h, float x, float y, float side);

// Grades of a world's levels, in order, for the pictures below.
using Grades = std::vector<solver::Grade>;
Grades GradeWorld(const model::World& world);
inline constexpr int kNoGradeShown = -2;

// Draws one level in the box (x, y, w, h): the board in the square on top, the texts beneath.
// `number` counts from 1. Compact: one line beneath, the number and the turns (for small tiles).
// A grade (not kNoGradeShown) goes beside the number.
void DrawThumbnail(Painter& painter, const model::Level& level, int number, float x, float y, float w, float h,
                   bool compact = false, int grade = kNoGradeShown);
// The line with the number: "7", or with a grade "7 \xc2\xb7 one what-if".
std::string ThumbnailTitle(int number, int grade);
// The compact tile's text beside the number: "12 turns", or with a grade "g2 \xc2\xb7 12t".
std::string CompactCaption(const model::Level& level, int grade);
// The text under a thumbnail: solutions and turns, counts shortened (12.3k, 2.1G).
std::string ThumbnailCaption(const model::Level& level);
std::string ShortCount(long long n);

struct SheetLayout {
    int count = 0;  // thumbnails
    int columns = 1;
    int rows = 0;
    float tileWidth = 132, tileHeight = 164, gap = 8, margin = 16;
    float boardSide = 0;  // the thumbnail's board square

    int Width() const;
    int Height() const;
    // Top-left of thumbnail i (from 0).
    Vec2 TileAt(int i) const;
    BoardPlace Board(int i, int w, int h) const;
};
// The grid for n thumbnails: about twice as many columns as rows, at most `maxColumns` wide.
SheetLayout LayoutSheet(int n, int maxColumns = 40);
void DrawSheet(Painter& painter, const model::World& world, const SheetLayout& layout, const Grades* grades = nullptr);

struct PlotLayout {
    int width = 1200, height = 640;
    float left = 90, right = 70, top = 60, bottom = 60;  // margins around the plot area
    // Where level i (from 0) of n sits across, and the level nearest to a point across.
    float LevelX(int i, int n) const;
    int LevelAt(float x, int n) const;
};
// The difficulty curve of a world, level by level in the list's order; with grades, also the
// grade's score (grade * 1000 + work) on a scale of its own, one band a grade.
void DrawPlot(Painter& painter, const model::World& world, const PlotLayout& layout = {},
              const Grades* grades = nullptr);

}  // namespace tools::sheet
