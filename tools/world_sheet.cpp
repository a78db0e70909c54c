/*
 * Turns a world's levels into two pictures, issued as Painter calls from back to front. For the
 * sheet, LayoutSheet fixes the tile size and the grid, TileAt places each tile, and DrawThumbnail
 * fits the board into it with PlaceBoard. For the curve, DrawPlot first scans the levels for their
 * largest values, builds its scales from them, and then draws axes, lines and points. Grades are
 * matched to levels by index, so they must keep the order GradeWorld gives them.
 */
#include "tools/world_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/batch/level_grade.h"

namespace tools::sheet {

BoardPlace PlaceBoard(int w, int h, float x, float y, float side) {
    // The longer side sets the pitch, so cells stay square; the 1 keeps an empty board from
    // dividing by zero. A 4 x 2 board in a square of side 120 at (0, 0) gets pitch 30 and its
    // first cell at (15, 45).
    const int cells = std::max({w, h, 1});
    BoardPlace p;
    p.pitch = side / float(cells);
    // Centred: the board's middle on the square's middle.
    p.x = x + side * 0.5f - p.pitch * float(w - 1) * 0.5f;
    p.y = y + side * 0.5f - p.pitch * float(h - 1) * 0.5f;
    return p;
}

std::string ShortCount(long long n) {
    // Counts below 10000 stay exact, and negative ones take this path too.
    if (n < 10000) return std::to_string(n);
    const double v = double(n);
    const double scale = v < 1e6 ? 1e3 : v < 1e9 ? 1e6 : 1e9;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v / scale);
    std::string text = buf;
    // Drops an empty decimal: 20000 gives "20.0" and ends as "20k", while 12345 stays "12.3k".
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text + (scale == 1e3 ? "k" : scale == 1e6 ? "M" : "G");
}

std::string ThumbnailCaption(const model::Level& level) {
    const int turns = level.MinCurvesCount();
    return ShortCount(level.PossibleSolutions()) + " sol \xc2\xb7 " + std::to_string(turns) +
           (turns == 1 ? " turn" : " turns");
}

Grades GradeWorld(const model::World& world) {
    Grades grades;
    grades.reserve(world.Levels().size());
    for (const model::Level& level : world.Levels()) grades.push_back(GradeLevel(level));
    return grades;
}

std::string ThumbnailTitle(int number, int grade) {
    std::string text = std::to_string(number);
    // Only the kNoGradeShown marker hides the grade; other negative values still go to GradeName.
    if (grade == kNoGradeShown) return text;
    return text + " \xc2\xb7 " + solver::GradeName(grade);
}

std::string CompactCaption(const model::Level& level, int grade) {
    const int turns = level.MinCurvesCount();
    if (grade == kNoGradeShown) return std::to_string(turns) + (turns == 1 ? " turn" : " turns");
    // A negative grade other than the marker shows as a dash, so 12 turns read "- \xc2\xb7 12t".
    return (grade < 0 ? std::string("-") : "g" + std::to_string(grade)) + " \xc2\xb7 " + std::to_string(turns) + "t";
}

// Paints the tile first, then the path, then dots and walls, so the path stays behind the board's
// marks. The full layout needs w to be about 73 or more, because std::clamp requires its upper
// bound w * 0.11 to be no less than 8; DrawSheet switches to compact below 100.
void DrawThumbnail(Painter& painter, const model::Level& level, int number, float x, float y, float w, float h,
                   bool compact, int grade) {
    painter.Rect(x, y, w, h, colors::kTile);
    // SheetLayout::Board and LayoutSheet repeat this padding and the side below. Change all of
    // them together, or positions from Board stop matching the drawn cells.
    const float pad = std::max(4.0f, w * 0.06f);
    const float side = std::min(w - 2 * pad, h - 2 * pad);
    const float textTop = y + pad + side;
    const BoardPlace board = PlaceBoard(level.Width(), level.Height(), x + pad, y + pad, side);
    const float p = board.pitch;

    // A line needs two points, so a missing or one-step solution draws no path.
    if (const auto& steps = level.Solution(); steps && steps->size() > 1) {
        std::vector<Vec2> points;
        points.reserve(steps->size());
        for (const auto& s : *steps) points.push_back(board.Cell(s.Row(), s.Column()));
        painter.Line(points, std::max(1.5f, p * 0.2f), colors::kPath);
    }
    const float radius = std::max(1.0f, p * 0.16f);
    const float thick = std::max(1.5f, p * 0.1f);
    for (const auto& cell : level.Cells()) {
        const Vec2 c = board.Cell(cell->Row(), cell->Column());
        painter.Circle(c.x, c.y, radius, colors::kDot);
        // A wall is flagged on both of its cells: each is drawn once, from the cell above or left
        // of it (the outer edge never carries one).
        if (cell->HasWall(model::kRight) && cell->Column() < level.Width() - 1)
            painter.Rect(c.x + p * 0.5f - thick * 0.5f, c.y - p * 0.55f, thick, p * 1.1f, colors::kWall);
        // The bar is 1.1 pitches long, reaching 0.05 past the cell at both ends, so walls that
        // meet at a corner join without a notch.
        if (cell->HasWall(model::kBottom) && cell->Row() < level.Height() - 1)
            painter.Rect(c.x - p * 0.55f, c.y + p * 0.5f - thick * 0.5f, p * 1.1f, thick, colors::kWall);
    }
    if (compact) {
        // Number and caption share one box, aligned left and right, so the size is held down by
        // the tile's width as well as by the line's height.
        const float lineH = y + h - textTop, size = std::clamp(std::min(lineH * 0.7f, w * 0.13f), 7.0f, 14.0f);
        painter.Text(x + pad, textTop, w - 2 * pad, lineH, std::to_string(number), size, colors::kText,
                     platform::TextAlign::Left, true);
        painter.Text(x + pad, textTop, w - 2 * pad, lineH, CompactCaption(level, grade), size, colors::kDim,
                     platform::TextAlign::Right);
        return;
    }
    const float lineH = (y + h - textTop) * 0.5f;
    const float size = std::clamp(lineH * 0.8f, 8.0f, w * 0.11f);
    painter.Text(x, textTop, w, lineH, ThumbnailTitle(number, grade), size, colors::kText, platform::TextAlign::Center,
                 true);
    painter.Text(x, textTop + lineH, w, lineH, ThumbnailCaption(level), size * 0.9f, colors::kDim,
                 platform::TextAlign::Center);
}

// Gaps lie only between tiles: three default columns take 32 + 396 + 16 = 444 pixels. Rounding up
// keeps a shrunken tile's fraction inside the picture.
int SheetLayout::Width() const {
    return int(std::ceil(2 * margin + float(columns) * tileWidth + float(std::max(0, columns - 1)) * gap));
}

int SheetLayout::Height() const {
    return int(std::ceil(2 * margin + float(rows) * tileHeight + float(std::max(0, rows - 1)) * gap));
}

// Tiles fill row by row. The division needs columns to be at least 1, which LayoutSheet ensures.
Vec2 SheetLayout::TileAt(int i) const {
    return {margin + float(i % columns) * (tileWidth + gap), margin + float(i / columns) * (tileHeight + gap)};
}

// Gives the same placement DrawThumbnail computes for tile i, provided boardSide was set by
// LayoutSheet.
BoardPlace SheetLayout::Board(int i, int w, int h) const {
    const Vec2 t = TileAt(i);
    const float pad = std::max(4.0f, tileWidth * 0.06f);
    return PlaceBoard(w, h, t.x + pad, t.y + pad, boardSide);
}

SheetLayout LayoutSheet(int n, int maxColumns) {
    SheetLayout l;
    l.count = std::max(0, n);
    // Very large worlds get smaller tiles, so that the picture stays within a size a viewer opens.
    constexpr double kPixelBudget = 48e6;
    const double area = double(l.count) * (l.tileWidth + l.gap) * (l.tileHeight + l.gap);
    float shrink = 1;
    if (area > kPixelBudget) {
        // The square root spreads the cut over width and height. 8000 levels need about 193
        // million pixels, so shrink is about 0.5 and tiles become roughly 66 x 82. The column
        // limit is divided by shrink further down, so 40 columns become 80 and the sheet's
        // greatest width stays about the same.
        shrink = float(std::sqrt(kPixelBudget / area));
        l.tileWidth *= shrink;
        l.tileHeight *= shrink;
        l.gap = std::max(2.0f, l.gap * shrink);
    }
    // A landscape sheet: about twice as many columns as rows (smaller tiles, more of them across).
    l.columns = std::clamp(int(std::ceil(std::sqrt(double(l.count) * 2.0 * l.tileHeight / l.tileWidth))), 1,
                           std::max(1, int(float(maxColumns) / shrink)));
    // Avoids empty columns on small sheets: two levels would get three columns and are cut to two.
    // No levels still leave one column, with zero rows.
    l.columns = std::min(l.columns, std::max(1, l.count));
    // Rounds up so a partly filled last row counts: 20 levels in 8 columns make 3 rows.
    l.rows = (l.count + l.columns - 1) / l.columns;
    const float pad = std::max(4.0f, l.tileWidth * 0.06f);
    l.boardSide = std::min(l.tileWidth - 2 * pad, l.tileHeight - 2 * pad);
    return l;
}

// Stops at the shorter of the layout and the world, so a layout made for another count is
// tolerated. Levels past the end of grades are drawn without one.
void DrawSheet(Painter& painter, const model::World& world, const SheetLayout& layout, const Grades* grades) {
    const auto& levels = world.Levels();
    for (int i = 0; i < layout.count && i < int(levels.size()); ++i) {
        const Vec2 t = layout.TileAt(i);
        const int grade = grades && size_t(i) < grades->size() ? (*grades)[size_t(i)].grade : kNoGradeShown;
        DrawThumbnail(painter, levels[size_t(i)], i + 1, t.x, t.y, layout.tileWidth, layout.tileHeight,
                      layout.tileWidth < 100, grade);
    }
}

// ---- the difficulty curve ----

namespace {

// Round steps for an axis from 0 to `top`.
double NiceStep(double top, int ticks) {
    // Picks the first of 1, 2, 5 or 10 times a power of ten that covers the raw step. For top 13
    // and 6 ticks, raw is 2.17 and the step is 5. The result is at least 1, so labels are whole
    // numbers and loops stepping by it advance.
    const double raw = std::max(top, 1.0) / ticks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag) return std::max(1.0, m * mag);
    return 10 * mag;
}

}  // namespace

// A single level sits in the middle, which also avoids dividing by n - 1 = 0.
float PlotLayout::LevelX(int i, int n) const {
    const float x0 = left, pw = float(width) - right - left;
    return n <= 1 ? x0 + pw * 0.5f : x0 + pw * float(i) / float(n - 1);
}

// Inverse of LevelX, rounded to the nearest level; points in the margins give the first or last
// one. It returns 0 for an empty world too, so callers must check n before indexing.
int PlotLayout::LevelAt(float x, int n) const {
    if (n <= 1) return 0;
    const float pw = float(width) - right - left;
    return std::clamp(int(std::lround((x - left) / pw * float(n - 1))), 0, n - 1);
}

void DrawPlot(Painter& painter, const model::World& world, const PlotLayout& l, const Grades* grades) {
    using platform::TextAlign;
    const auto& levels = world.Levels();
    const float W = float(l.width), H = float(l.height);
    const float x0 = l.left, x1 = W - l.right, y0 = l.top, y1 = H - l.bottom;
    const float pw = x1 - x0, ph = y1 - y0;
    painter.Rect(0, 0, W, H, colors::kSheet);
    const std::string title = "Difficulty curve: " + std::to_string(levels.size()) + " levels";
    if (W < 700) {
        // Narrow: the key goes on a line of its own under the title, each series over its axis.
        painter.Text(0, 2, W, 20, title, 15, colors::kText, TextAlign::Center, true);
        painter.Text(4, 22, W * 0.5f, 20, "solutions (log)", 13, colors::kSolutions, TextAlign::Left);
        painter.Text(W * 0.5f, 22, W * 0.5f - 4, 20, "fewest turns", 13, colors::kTurns, TextAlign::Right);
        if (grades) painter.Text(0, 22, W, 20, "grade", 13, colors::kGrade, TextAlign::Center);
    } else {
        painter.Text(x0, 8, pw, 36, title, 22, colors::kText, TextAlign::Left, true);
        painter.Text(x0, 8, pw, 36, "solutions (log)", 16, colors::kSolutions, TextAlign::Right);
        painter.Text(x0, 30, pw, 30, "fewest turns", 16, colors::kTurns, TextAlign::Right);
        // The box ends 130 pixels early to leave room for "fewest turns" on the same line.
        if (grades) painter.Text(x0, 30, pw - 130, 30, "grade and score", 16, colors::kGrade, TextAlign::Right);
    }

    const int n = int(levels.size());
    long long maxSolutions = 1;
    int maxTurns = 1;
    for (const auto& level : levels) {
        maxSolutions = std::max<long long>(maxSolutions, level.PossibleSolutions());
        maxTurns = std::max(maxTurns, level.MinCurvesCount());
    }
    // Log scale from 1 to the next power of ten at or above the most solutions.
    const int decades = std::max(1, int(std::ceil(std::log10(double(maxSolutions)) - 1e-9)));
    const double turnsStep = NiceStep(maxTurns, 6);
    // Rounds the axis up to a whole step: 13 turns with step 5 end at 15.
    const double turnsTop = std::ceil(double(maxTurns) / turnsStep) * turnsStep;
    auto xAt = [&](int i) { return l.LevelX(i, n); };
    // Counts below 1 have no usable logarithm and are put on the bottom line. With 4 decades, 100
    // solutions land at half height.
    auto ySolutions = [&](long long s) {
        return y1 - ph * float(std::log10(double(std::max<long long>(1, s))) / decades);
    };
    auto yTurns = [&](int t) { return y1 - ph * float(double(std::max(0, t)) / turnsTop); };

    // Grid and the solutions' axis on the left, one line a decade.
    for (int d = 0; d <= decades; ++d) {
        const float y = y1 - ph * float(d) / float(decades);
        painter.Rect(x0, y - 0.5f, pw, 1, colors::kGrid);
        painter.Text(0, y - 10, x0 - 8, 20, ShortCount((long long)std::llround(std::pow(10.0, d))), 14,
                     colors::kSolutions, TextAlign::Right);
    }
    for (double t = 0; t <= turnsTop + 1e-9; t += turnsStep)
        painter.Text(x1 + 8, yTurns(int(t)) - 10, l.right - 8, 20, std::to_string(int(t)), 14, colors::kTurns,
                     TextAlign::Left);
    painter.Rect(x0 - 1, y0, 2, ph, colors::kDim);
    painter.Rect(x1 - 1, y0, 2, ph, colors::kDim);
    painter.Rect(x0, y1 - 1, pw, 2, colors::kDim);
    // Level numbers along the bottom.
    const int every = int(NiceStep(std::max(1, n - 1), 10));
    for (int i = 0; i < n; i += every) {
        painter.Rect(xAt(i) - 0.5f, y1, 1, 6, colors::kDim);
        painter.Text(xAt(i) - 40, y1 + 6, 80, 20, std::to_string(i + 1), 14, colors::kDim, TextAlign::Center);
    }
    painter.Text(x0, H - 28, pw, 24, "level", 15, colors::kDim, TextAlign::Center);
    // An empty world keeps its axes; returning here also protects the division by n below.
    if (n == 0) return;

    std::vector<Vec2> solutions, turns;
    solutions.reserve(size_t(n));
    turns.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        solutions.push_back({xAt(i), ySolutions(levels[size_t(i)].PossibleSolutions())});
        turns.push_back({xAt(i), yTurns(levels[size_t(i)].MinCurvesCount())});
    }
    // The score on a scale of its own: one band a grade, from walkable at the bottom to nested.
    std::vector<Vec2> scores;
    // Scores need a grade for every level; with fewer, the list stays empty and bands, line and
    // dots are left out.
    if (grades && grades->size() >= size_t(n)) {
        const float band = ph / float(solver::kGradeCount);
        for (int g = 1; g < solver::kGradeCount; ++g)
            painter.Rect(x0, y1 - band * float(g) - 0.5f, pw, 1, colors::kGrade.WithAlpha(0.35f));
        for (int g = 0; g < solver::kGradeCount; ++g)
            painter.Text(x0 + 6, y1 - band * float(g + 1), pw * 0.5f, 18, solver::GradeName(g), 12, colors::kGrade,
                         TextAlign::Left);
        scores.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            // Each grade spans 1000 points, so a score of 2500 lies two and a half bands up.
            // Clamping keeps outliers inside the plot.
            const int score = std::clamp((*grades)[size_t(i)].score, 0, solver::kGradeCount * 1000 - 1);
            scores.push_back({xAt(i), y1 - ph * float(score) / float(solver::kGradeCount * 1000)});
        }
        painter.Line(scores, 2, colors::kGrade);
    }
    // Later lines cover earlier ones, so solutions stay visible where the curves cross.
    painter.Line(turns, 2, colors::kTurns);
    painter.Line(solutions, 2, colors::kSolutions);
    // Points where they can be told apart.
    if (pw / float(n) >= 4)
        for (int i = 0; i < n; ++i) {
            // Dots need 4 pixels a level: the default plot area, 1040 wide, shows them for up to
            // 260 levels.
            painter.Circle(turns[size_t(i)].x, turns[size_t(i)].y, 3, colors::kTurns);
            painter.Circle(solutions[size_t(i)].x, solutions[size_t(i)].y, 3, colors::kSolutions);
            if (!scores.empty()) painter.Circle(scores[size_t(i)].x, scores[size_t(i)].y, 3, colors::kGrade);
        }
}

}  // namespace tools::sheet
