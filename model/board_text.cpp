#include "model/board_text.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "model/cell.h"

namespace model {

namespace {

[[noreturn]] void Refuse(size_t line, size_t column, const std::string& what) {
    throw std::invalid_argument("board text, line " + std::to_string(line + 1) + ", column " +
                                std::to_string(column + 1) + ": " + what);
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n' || text[i] == '/') {
            std::string_view line = text.substr(start, i - start);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
            lines.push_back(line);
            start = i + 1;
        }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    return lines;
}

bool IsDotRow(std::string_view line) { return !line.empty() && line[0] == 'o'; }

}  // namespace

LevelBoard ParseBoard(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.empty()) throw std::invalid_argument("board text: no rows of dots");
    int width = -1, height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsDotRow(lines[i])) continue;
        if (lines[i].size() % 2 == 0) Refuse(i, lines[i].size() - 1, "a row must end on a dot");
        const int w = int(lines[i].size() + 1) / 2;
        if (width >= 0 && w != width)
            Refuse(i, lines[i].size(),
                   "a row of " + std::to_string(w) + " dots after rows of " + std::to_string(width));
        width = w;
        ++height;
    }
    if (height == 0) Refuse(0, 0, "no rows of dots (a row starts with \"o\")");
    if (int64_t(width) * height > LevelBoard::kMaxCells) Refuse(0, 0, "too many dots");
    LevelBoard board = LevelBoard::Open(width, height);
    int row = -1;
    bool marksSeen = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (IsDotRow(line)) {
            ++row;
            marksSeen = false;
            for (size_t c = 0; c < line.size(); ++c) {
                const char ch = line[c];
                if (c % 2 == 0) {
                    if (ch != 'o') Refuse(i, c, "expected a dot \"o\"");
                } else if (ch == '|') {
                    board.AddWall(row, int(c / 2), kRight);
                } else if (ch != ' ') {
                    Refuse(i, c, "expected \" \" or \"|\" between two dots");
                }
            }
            continue;
        }
        if (row < 0) Refuse(i, 0, "a line of wall marks before the first row of dots");
        if (marksSeen) Refuse(i, 0, "two lines of wall marks in a row");
        if (row == height - 1) Refuse(i, 0, "a line of wall marks after the last row of dots");
        marksSeen = true;
        for (size_t c = 0; c < line.size(); ++c) {
            const char ch = line[c];
            if (c % 2 == 1) {
                if (ch != ' ') Refuse(i, c, "expected \" \" between two marks");
            } else if (int(c / 2) >= width) {
                Refuse(i, c, "a mark past the last dot");
            } else if (ch == '-') {
                board.AddWall(row, int(c / 2), kBottom);
            } else if (ch != '.' && ch != ' ') {
                Refuse(i, c, "expected \"-\" or \".\" under a dot");
            }
        }
    }
    return board;
}

std::string FormatBoard(const LevelBoard& board, bool oneLine) {
    const BoardView view = board.View();
    const char split = oneLine ? '/' : '\n';
    std::string out;
    for (int r = 0; r < board.height; ++r) {
        if (r > 0) {
            std::string marks;
            bool any = false;
            for (int c = 0; c < board.width; ++c) {
                const bool wall = view.HasWall({r - 1, c}, kBottom) || view.HasWall({r, c}, kTop);
                any = any || wall;
                if (c > 0) marks += ' ';
                marks += wall ? '-' : '.';
            }
            if (any) out += marks + split;
        }
        for (int c = 0; c < board.width; ++c) {
            if (c > 0) out += view.HasWall({r, c - 1}, kRight) || view.HasWall({r, c}, kLeft) ? '|' : ' ';
            out += 'o';
        }
        if (r + 1 < board.height) out += split;
    }
    return out;
}

Level LevelOf(const LevelBoard& board) {
    Level level(board.width, board.height);
    const BoardView view = board.View();
    for (int r = 0; r < board.height; ++r)
        for (int c = 0; c < board.width; ++c) {
            auto cell = std::make_shared<Cell>(r, c);
            for (int side = 0; side < 4; ++side) {
                const Coordinates other = Across({r, c}, side);
                const bool wall =
                    view.HasWall({r, c}, side) || (view.Inside(other) && view.HasWall(other, (side + 2) % 4));
                if (wall && view.Inside(other)) cell->Wall()[side] = true;
            }
            level.Cells().push_back(std::move(cell));
        }
    return level;
}

}  // namespace model
