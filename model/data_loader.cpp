/*
 * Turns JSON text into a World and a World back into JSON text, refusing data that does not make
 * sense as boards. Reading first tries a quick scan and, if that gives up, starts again with the
 * full JSON parser; both drive the same event-based reader, which interprets each value by the
 * innermost open container and the last key seen. Whichever route succeeds, every level is then
 * checked and its one-sided walls closed, so a caller gets either a world, perhaps with warnings,
 * or an error text. Writing produces compact text in a form the quick scan accepts.
 */
#include "model/data_loader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace model {
namespace {

using json = nlohmann::json;

// Builds the World straight from the parser's events: no document tree, so memory stays at the
// size of the records, and nesting is refused before it grows deep.
class WorldReader {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit WorldReader(const std::string& fileName) : file_(fileName) {}

    // Complete only after a parse that succeeded; a refused event leaves the records half filled.
    // Non-const so that the caller can move the world out.
    World& world() { return world_; }
    const std::string& error() const { return error_; }

    bool null() { return Scalar(Kind::Other); }
    bool boolean(bool value) { return Scalar(Kind::Bool, value); }
    // The range test runs on the 64-bit value, before Scalar narrows it to int. An out-of-range
    // number is only marked here, because under an unknown key it is still acceptable.
    bool number_integer(number_integer_t value) {
        return Scalar(Kind::Int, value,
                      value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max());
    }
    // A value above the int range is passed on as 0 with fits false, so no cast can turn it into a
    // plausible number. For example 2147483648 as a width is refused as not fitting, while under
    // an unknown key it is ignored.
    bool number_unsigned(number_unsigned_t value) {
        const bool fits = value <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max());
        return Scalar(Kind::Int, fits ? static_cast<std::int64_t>(value) : 0, fits);
    }
    // Even a whole-valued fraction is no integer here: 9.0 as a width is refused with "must be an
    // integer".
    bool number_float(number_float_t, const string_t&) { return Scalar(Kind::Other); }
    bool string(string_t&) { return Scalar(Kind::Other); }
    bool binary(binary_t&) { return Scalar(Kind::Other); }

    bool start_object(std::size_t) {
        // Depth is counted before the skip test, so containers inside ignored values count towards
        // the limit too. end_object and end_array undo the count for skipped and used containers
        // alike.
        if (++depth_ > kMaxDepth) return TooDeep();
        if (skip_ > 0) return ++skip_, true;
        // No open frame means this is the top-level value. Each object pushes on both frames_ and
        // seen_; arrays push on frames_ alone, so the two stacks differ in height.
        if (frames_.empty()) return frames_.push_back(Frame::Root), seen_.push_back(0), true;
        switch (frames_.back()) {
            case Frame::Levels:
                world_.Levels().emplace_back();
                frames_.push_back(Frame::Level);
                seen_.push_back(0);
                return true;
            case Frame::Cells:
                if (CurrentLevel().Cells().empty()) CurrentLevel().Cells().reserve(Expected());
                // The cell starts at row 0, column 0 without walls, and a field that its object
                // leaves out keeps that value. It is appended before its fields are read, so the
                // setters and Context() can reach it through back().
                CurrentLevel().Cells().push_back(std::make_shared<Cell>());
                // Cleared for each new cell so that an error names the position only once this
                // cell's own row and column have both been read.
                rowSet_ = columnSet_ = false;
                frames_.push_back(Frame::Cell);
                seen_.push_back(0);
                return true;
            case Frame::Solution:
                // The optional is engaged here, because ContainerValue emplaces it before it
                // pushes the Solution frame.
                if (CurrentLevel().Solution()->empty()) CurrentLevel().Solution()->reserve(Expected());
                CurrentLevel().Solution()->emplace_back();
                frames_.push_back(Frame::Point);
                seen_.push_back(0);
                return true;
            case Frame::Wall: return BadWall();
            default: return ContainerValue(false);
        }
    }

    bool start_array(std::size_t) {
        if (++depth_ > kMaxDepth) return TooDeep();
        if (skip_ > 0) return ++skip_, true;
        if (frames_.empty()) return NotAnObject();
        switch (frames_.back()) {
            case Frame::Levels:
            case Frame::Cells:
            case Frame::Solution: return NotAnElement();
            case Frame::Wall: return BadWall();
            default: return ContainerValue(true);
        }
    }

    bool key(string_t& name) {
        // Keys inside an ignored value must not touch pending_ or seen_, which still describe the
        // object outside it.
        if (skip_ > 0) return true;
        pending_ = Lookup(frames_.back(), name);
        if (pending_ != Field::Unknown) {
            // A repeated key would make the later one win unseen: a 9-wide board with 4-wide cells.
            const unsigned bit = 1u << static_cast<unsigned>(pending_);
            // Each known field has one bit per open object. Width has the number 3, so the first
            // "width" sets bit 8 in seen_.back() and a second one finds it set. Unknown keys may
            // repeat.
            if (seen_.back() & bit) return Fail(std::string(Quoted(pending_)) + " given twice");
            seen_.back() |= bit;
        }
        return true;
    }

    bool end_object() {
        --depth_;
        // Skipped containers never pushed a frame, so none may be popped. For an ignored [[1]]
        // skip_ goes 1, 2, 1, 0, and the bracket that brings it to 0 is the one that closes the
        // ignored value itself.
        if (skip_ > 0) return --skip_, true;
        frames_.pop_back();
        seen_.pop_back();
        pending_ = Field::None;
        return true;
    }

    bool end_array() {
        --depth_;
        if (skip_ > 0) return --skip_, true;
        switch (frames_.back()) {
            case Frame::Wall:
                // Scalar refuses a fifth flag on arrival, so this catches the short lists. The
                // flags reach the cell only when all four are there.
                if (wallCount_ != 4) return BadWall();
                CurrentLevel().Cells().back()->SetWall(wall_);
                break;
            // A size that promised more entries than came must not keep the room.
            case Frame::Cells: ShrinkToFit(CurrentLevel().Cells()); break;
            case Frame::Solution: ShrinkToFit(*CurrentLevel().Solution()); break;
            default: break;
        }
        frames_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string what = e.what();
        if (auto end = what.find("] "); what.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
            what.erase(0, end + 2);
        }
        if (what.rfind("parse error at ", 0) == 0) {
            what.replace(0, 15, "not valid JSON at ");
        } else {
            what = "not valid JSON: " + what;
        }
        return Fail(what);
    }

private:
    // Root, Level, Cell and Point are objects, whose values are interpreted through pending_.
    // Levels, Cells, Wall and Solution are arrays, whose elements have no key and are interpreted
    // by the frame alone.
    enum class Frame { Root, Levels, Level, Cells, Cell, Wall, Solution, Point };
    // The numeric values serve as bit positions in seen_, so the list has to stay shorter than the
    // bits of an unsigned.
    enum class Field {
        None,
        Unknown,
        Levels,
        Width,
        Height,
        PossibleSolutions,
        MinCurvesCount,
        Cells,
        Solution,
        Row,
        Column,
        Wall
    };
    enum class Kind { Bool, Int, Other };

    // A name counts only in the object it belongs to: "row" directly inside a level is Unknown,
    // and its value is skipped without an error.
    static Field Lookup(Frame frame, std::string_view name) {
        using namespace std::literals;
        switch (frame) {
            case Frame::Root:
                if (name == "levels"sv) return Field::Levels;
                break;
            case Frame::Level:
                if (name == "width"sv) return Field::Width;
                if (name == "height"sv) return Field::Height;
                if (name == "possibleSolutions"sv) return Field::PossibleSolutions;
                if (name == "minCurvesCount"sv) return Field::MinCurvesCount;
                if (name == "cells"sv) return Field::Cells;
                if (name == "solution"sv) return Field::Solution;
                break;
            case Frame::Cell:
                if (name == "wall"sv) return Field::Wall;
                // A cell shares "row" and "column" with a solution point, hence the fall into the
                // next case.
                [[fallthrough]];
            case Frame::Point:
                if (name == "row"sv) return Field::Row;
                if (name == "column"sv) return Field::Column;
                break;
            default: break;
        }
        return Field::Unknown;
    }

    static const char* Quoted(Field field) {
        switch (field) {
            case Field::Levels: return "\"levels\"";
            case Field::Width: return "\"width\"";
            case Field::Height: return "\"height\"";
            case Field::PossibleSolutions: return "\"possibleSolutions\"";
            case Field::MinCurvesCount: return "\"minCurvesCount\"";
            case Field::Cells: return "\"cells\"";
            case Field::Solution: return "\"solution\"";
            case Field::Row: return "\"row\"";
            case Field::Column: return "\"column\"";
            case Field::Wall: return "\"wall\"";
            default: return "value";
        }
    }

    // Valid only once a level object has been opened; back() on an empty list is undefined. Frames
    // from Level inwards are pushed only after that, so code running under them may call it.
    Level& CurrentLevel() { return world_.Levels().back(); }

    template <class V>
    static void ShrinkToFit(V& v) {
        if (v.capacity() > v.size()) v.shrink_to_fit();
    }

    // Room for width × height entries when the size came first, as the writer puts it; capped, and
    // taken only once the first entry arrives.
    std::size_t Expected() {
        const Level& level = CurrentLevel();
        // Both sides are bounded before they are multiplied, so the product is at most 64 * 64 =
        // 4096 and cannot overflow. A result of 0 makes the reserve do nothing, and the vector
        // grows as entries come.
        if (level.Width() <= 0 || level.Height() <= 0 || level.Width() > 64 || level.Height() > 64) return 0;
        return static_cast<std::size_t>(level.Width() * level.Height());
    }

    // A scalar value: a wall flag, a field's value, or something out of place.
    bool Scalar(Kind kind, std::int64_t value = 0, bool fits = true) {
        if (skip_ > 0) return true;
        if (frames_.empty()) return NotAnObject();
        switch (frames_.back()) {
            case Frame::Wall:
                // wallCount_ is tested before it is used as an index, which keeps the write below
                // inside the four flags.
                if (kind != Kind::Bool || wallCount_ == 4) return BadWall();
                wall_[wallCount_++] = value != 0;
                return true;
            case Frame::Levels:
            case Frame::Cells:
            case Frame::Solution: return NotAnElement();
            default: break;
        }
        // The key is used up by its value. Clearing it here keeps a field from applying to
        // anything that follows.
        const Field field = pending_;
        pending_ = Field::None;
        switch (field) {
            case Field::Unknown: return true;
            case Field::Levels:
            case Field::Cells:
            case Field::Solution: return Fail(std::string(Quoted(field)) + " must be an array");
            case Field::Wall: return BadWall();
            default: break;
        }
        // Only the integer fields are left at this point. The kind is tested before the range, so
        // a string is reported as a wrong type and only a real integer as too large.
        if (kind != Kind::Int) return Fail(std::string(Quoted(field)) + " must be an integer");
        if (!fits) return Fail(std::string(Quoted(field)) + " does not fit a 32-bit integer");
        const int v = static_cast<int>(value);
        switch (field) {
            case Field::Width: CurrentLevel().SetWidth(v); break;
            case Field::Height: CurrentLevel().SetHeight(v); break;
            case Field::PossibleSolutions: CurrentLevel().SetPossibleSolutions(v); break;
            case Field::MinCurvesCount: CurrentLevel().SetMinCurvesCount(v); break;
            case Field::Row:
                // Cells and solution points share this field, and the innermost frame tells which
                // record the number belongs to.
                if (frames_.back() == Frame::Cell) {
                    CurrentLevel().Cells().back()->SetRow(v);
                    rowSet_ = true;
                } else {
                    CurrentLevel().Solution()->back().SetRow(v);
                }
                break;
            case Field::Column:
                if (frames_.back() == Frame::Cell) {
                    CurrentLevel().Cells().back()->SetColumn(v);
                    columnSet_ = true;
                } else {
                    CurrentLevel().Solution()->back().SetColumn(v);
                }
                break;
            default: break;
        }
        return true;
    }

    // An object or array as the value of a key. A repeated key replaces what the earlier one set.
    bool ContainerValue(bool isArray) {
        const Field field = pending_;
        pending_ = Field::None;
        switch (field) {
            // Starts the skipping with a count of 1 for this container and pushes no frame.
            // Scalars and keys are then ignored until its closing bracket brings the count back to
            // 0.
            case Field::Unknown: skip_ = 1; return true;
            case Field::Levels:
                if (!isArray) break;
                world_.Levels().clear();
                frames_.push_back(Frame::Levels);
                return true;
            case Field::Cells:
                if (!isArray) break;
                CurrentLevel().Cells().clear();
                frames_.push_back(Frame::Cells);
                return true;
            case Field::Solution:
                if (!isArray) break;
                // Engages the optional even when the array turns out to be empty, so "solution":[]
                // reads as an empty solution, not as an absent one.
                CurrentLevel().Solution().emplace();
                frames_.push_back(Frame::Solution);
                return true;
            case Field::Wall:
                if (!isArray) return BadWall();
                wallCount_ = 0;
                frames_.push_back(Frame::Wall);
                return true;
            default: return Fail(std::string(Quoted(field)) + " must be an integer");
        }
        return Fail(std::string(Quoted(field)) + " must be an array");
    }

    bool NotAnObject() { return Fail("the top level must be a JSON object"); }
    // The offending element was never appended, hence the + 1: after four good cells a bare number
    // is reported as cell 5.
    bool NotAnElement() {
        switch (frames_.back()) {
            case Frame::Levels:
                return Fail("level " + std::to_string(world_.Levels().size() + 1) + " must be an object");
            case Frame::Cells:
                return Fail("cell " + std::to_string(CurrentLevel().Cells().size() + 1) + " must be an object");
            default:
                return Fail("solution point " + std::to_string(CurrentLevel().Solution()->size() + 1) +
                            " must be an object");
        }
    }
    bool BadWall() { return Fail("\"wall\" must hold 4 booleans"); }
    bool TooDeep() { return Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels"); }

    // Where the reader stands, 1-based: "level 3: cell (2,1): ".
    std::string Context() const {
        // Built from the open frames, outermost first. The list sizes serve as 1-based numbers
        // because the entry being read is already the last in its list. Array frames add nothing.
        std::string where;
        for (Frame frame : frames_) {
            switch (frame) {
                case Frame::Level: where += "level " + std::to_string(world_.Levels().size()) + ": "; break;
                case Frame::Cell: {
                    const auto& cells = world_.Levels().back().Cells();
                    if (rowSet_ && columnSet_) {
                        where += "cell (" + std::to_string(cells.back()->Row()) + "," +
                                 std::to_string(cells.back()->Column()) + "): ";
                    } else {
                        where += "cell " + std::to_string(cells.size()) + ": ";
                    }
                    break;
                }
                case Frame::Point:
                    where += "solution point " + std::to_string(world_.Levels().back().Solution()->size()) + ": ";
                    break;
                default: break;
            }
        }
        return where;
    }

    // Returning false is what stops the parse, so handlers pass this result straight on and the
    // first refusal is the one that stays in error_.
    bool Fail(const std::string& what) {
        error_ = file_ + ": " + Context() + what;
        return false;
    }

    // A reference, not a copy: the string given to the constructor has to outlive the reader.
    const std::string& file_;
    World world_;
    std::string error_;
    // The open containers that are being read, outermost first. Ignored containers are missing
    // here and are counted only in depth_ and skip_.
    std::vector<Frame> frames_;
    std::vector<unsigned> seen_;  // the fields given so far in each open object
    Field pending_ = Field::None;
    int depth_ = 0;
    int skip_ = 0;  // nesting inside a value that is being ignored
    std::array<bool, 4> wall_{};
    int wallCount_ = 0;
    bool rowSet_ = false;
    bool columnSet_ = false;
};

// A quick scanner for the plain JSON that the writer produces and people write by hand: ASCII
// strings without escapes, integers, literals, any whitespace and key order. It feeds the same
// reader as the full parser and gives up (false) on anything else: other characters, fractions,
// syntax errors, or a refusal by the reader. The full parser then reads the text from the start
// and is the one that words every error.
bool QuickScan(std::string_view text, WorldReader& reader) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::vector<char> open;  // '{' or '[' of each container we are inside
    std::string token;
    // Value and Key are the states after a comma or a colon, where a closing bracket is not
    // allowed; the OrEnd forms follow an opening bracket. This is how [] passes while [1,] is
    // refused.
    enum class Want { Value, ValueOrEnd, Key, KeyOrEnd, Next } want = Want::Value;

    auto scanString = [&]() {  // p at the opening quote
        const char* start = ++p;
        while (p < end && *p != '"') {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c > 0x7e || c == '\\') return false;
            ++p;
        }
        if (p == end) return false;
        token.assign(start, p);
        ++p;
        return true;
    };
    auto literal = [&](std::string_view word) {
        if (static_cast<std::size_t>(end - p) < word.size() || std::string_view(p, word.size()) != word) return false;
        p += word.size();
        return true;
    };

    while (true) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        // The top-level value is closed: only whitespace may have followed it. Handling the empty
        // stack here also makes the open.back() calls under Want::Next valid.
        if (want == Want::Next && open.empty()) return p == end;
        if (p == end) return false;
        const char c = *p;
        switch (want) {
            case Want::ValueOrEnd:
                if (c == ']') {
                    ++p;
                    open.pop_back();
                    if (!reader.end_array()) return false;
                    want = Want::Next;
                    continue;
                }
                [[fallthrough]];
            case Want::Value:
                if (c == '{') {
                    ++p;
                    open.push_back('{');
                    // The size argument means "count unknown" in the library's event interface;
                    // the reader does not look at it.
                    if (!reader.start_object(std::size_t(-1))) return false;
                    want = Want::KeyOrEnd;
                    continue;
                }
                if (c == '[') {
                    ++p;
                    open.push_back('[');
                    if (!reader.start_array(std::size_t(-1))) return false;
                    want = Want::ValueOrEnd;
                    continue;
                }
                // Set before the scalar is read, since all scalars lead to the same state. Text
                // stuck to a literal, as in truex, is then refused in the next round because x is
                // neither a comma nor a closing bracket.
                want = Want::Next;
                if (c == '"') {
                    if (!scanString() || !reader.string(token)) return false;
                } else if (c == 't') {
                    if (!literal("true") || !reader.boolean(true)) return false;
                } else if (c == 'f') {
                    if (!literal("false") || !reader.boolean(false)) return false;
                } else if (c == 'n') {
                    if (!literal("null") || !reader.null()) return false;
                } else if (c == '-' || (c >= '0' && c <= '9')) {
                    const bool negative = c == '-';
                    if (negative) ++p;
                    const char* digits = p;
                    std::int64_t value = 0;
                    while (p < end && *p >= '0' && *p <= '9') {
                        // Past 18 digits the number is left to the full parser; stop adding up
                        // before the sum could overflow.
                        if (p - digits < 18) value = value * 10 + (*p - '0');
                        ++p;
                    }
                    // Eighteen digits stay below 10^18, so both the sum and its negation fit 64
                    // bits. The test for count == 0 has to come first below: after a lone minus at
                    // the end of the text, digits points past the last character and must not be
                    // read.
                    const auto count = p - digits;
                    // Leading zeros, fractions, exponents and long numbers are the full parser's.
                    if (count == 0 || count > 18 || (*digits == '0' && count > 1)) return false;
                    if (p < end && (*p == '.' || *p == 'e' || *p == 'E')) return false;
                    if (!(negative ? reader.number_integer(-value)
                                   : reader.number_unsigned(static_cast<std::uint64_t>(value)))) {
                        return false;
                    }
                } else {
                    return false;
                }
                continue;
            case Want::KeyOrEnd:
                if (c == '}') {
                    ++p;
                    open.pop_back();
                    if (!reader.end_object()) return false;
                    want = Want::Next;
                    continue;
                }
                [[fallthrough]];
            case Want::Key:
                if (c != '"' || !scanString() || !reader.key(token)) return false;
                while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
                if (p == end || *p != ':') return false;
                ++p;
                want = Want::Value;
                continue;
            case Want::Next:
                if (c == ',') {
                    ++p;
                    // After a comma an object needs another key and an array another value. The
                    // closing branch below compares the bracket with the innermost open one, so
                    // [1} is refused.
                    want = open.back() == '{' ? Want::Key : Want::Value;
                } else if (c == (open.back() == '{' ? '}' : ']')) {
                    ++p;
                    const bool object = open.back() == '{';
                    open.pop_back();
                    if (!(object ? reader.end_object() : reader.end_array())) return false;
                } else {
                    return false;
                }
                continue;
        }
    }
}

// Runs the full parser over a fresh reader. Exceptions derived from std::exception, such as
// running out of memory, become an error text with no world. The general message is used only if
// the parse fails without the reader having recorded a reason.
LoadResult ParseGeneral(std::string_view text, const std::string& fileName) {
    LoadResult result;
    try {
        WorldReader reader(fileName);
        if (json::sax_parse(text.begin(), text.end(), &reader)) {
            result.world = std::move(reader.world());
        } else {
            result.error = reader.error().empty() ? fileName + ": not a level file" : reader.error();
        }
    } catch (const std::exception& e) {
        result.world.reset();
        result.error = fileName + ": " + e.what();
    }
    return result;
}

constexpr int kMaxWallWarnings = 20;

// A read world that does not make sense as boards is no world; walls flagged on one side only are
// closed on both, with a warning for each.
LoadResult Checked(LoadResult result, const std::string& fileName) {
    // A failed parse passes through with its own error text.
    if (!result.world) return result;
    int number = 0, mended = 0;
    for (Level& level : result.world->Levels()) {
        ++number;
        const std::string where = fileName + ": level " + std::to_string(number) + ": ";
        // The check comes before the mending because MendOneSidedWalls gives up without a word on
        // cells that do not form a board. One bad level rejects the whole world, and warnings
        // gathered for earlier levels are dropped with it.
        if (std::string problem = LevelProblem(level); !problem.empty())
            return LoadResult{std::nullopt, where + problem, {}};
        for (const std::string& warning : MendOneSidedWalls(level))
            if (++mended <= kMaxWallWarnings) result.warnings.push_back(where + warning);
    }
    // All walls are mended, but only the first 20 are described: with 25 mended there are 20
    // warnings and one more line that says "5 more".
    if (mended > kMaxWallWarnings)
        result.warnings.push_back(fileName + ": " + std::to_string(mended - kMaxWallWarnings) +
                                  " more walls flagged on one side only, closed on both");
    return result;
}

void AppendInt(std::string& out, int value) {
    // The longest int, -2147483648, takes 11 characters. to_chars writes no terminating zero, so
    // the text is appended by its end pointer.
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

}  // namespace

LoadResult ParseWorld(std::string_view text, const std::string& fileName) {
    if (text.empty()) return LoadResult{std::nullopt, fileName + ": empty file, no world", {}};
    try {
        // This reader is dropped when the scan gives up, since it may hold half a world by then.
        // ParseGeneral starts over with its own.
        WorldReader reader(fileName);
        if (QuickScan(text, reader)) return Checked(LoadResult{std::move(reader.world()), {}, {}}, fileName);
    } catch (const std::bad_alloc&) {
        // the full parser below reports it
    }
    return Checked(ParseGeneral(text, fileName), fileName);
}

// Leaves out the quick scan, but applies the same empty-text test and the same checks as
// ParseWorld.
LoadResult ParseWorldGeneral(std::string_view text, const std::string& fileName) {
    if (text.empty()) return LoadResult{std::nullopt, fileName + ": empty file, no world", {}};
    return Checked(ParseGeneral(text, fileName), fileName);
}

namespace {

std::string At(int row, int column) { return "(" + std::to_string(row) + "," + std::to_string(column) + ")"; }

// The side of `from` facing its orthogonal neighbour `to`; -1 when they are not neighbours.
int SideTowards(int fromRow, int fromColumn, int toRow, int toColumn) {
    // Widened before subtracting, so that positions at opposite ends of the int range cannot
    // overflow. From (2,1) to (2,2) dr is 0 and dc is 1, which is side 1, the right. A diagonal
    // step or the same cell gives -1.
    const long long dr = (long long)toRow - fromRow, dc = (long long)toColumn - fromColumn;
    if (dr == -1 && dc == 0) return 0;
    if (dr == 0 && dc == 1) return 1;
    if (dr == 1 && dc == 0) return 2;
    if (dr == 0 && dc == -1) return 3;
    return -1;
}

}  // namespace

// Returns the first problem found, or an empty string for a usable level. It changes nothing and
// reads the walls as they were given, before any mending.
std::string LevelProblem(const Level& level) {
    const int w = level.Width(), h = level.Height();
    if (w < 1 || h < 1)
        return "width and height must be at least 1, not " + std::to_string(w) + " x " + std::to_string(h);
    // Multiplied as long long, since two large ints would overflow an int. The number of cells is
    // compared before anything is allocated, so the tables below are never larger than the list
    // that was really read.
    const long long cells = (long long)w * h;
    if ((long long)level.Cells().size() != cells)
        return "has " + std::to_string(level.Cells().size()) + " cells, a " + std::to_string(w) + " x " +
               std::to_string(h) + " board needs " + std::to_string(cells);
    // Each position exactly once; `at` maps a position to its cell.
    std::vector<const Cell*> at(static_cast<std::size_t>(cells), nullptr);
    int number = 0;
    for (const CellPtr& cell : level.Cells()) {
        ++number;
        const int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= h || c < 0 || c >= w)
            return "cell " + std::to_string(number) + " " + At(r, c) + " lies outside the " + std::to_string(w) +
                   " x " + std::to_string(h) + " board";
        // Row-major index: on a board 9 wide, (2,1) is 2 * 9 + 1 = 19. With exactly w * h cells,
        // all inside and none twice, every slot ends up filled, so the path check below can use
        // its entries without a null test.
        const Cell*& slot = at[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)];
        if (slot) return "cell " + std::to_string(number) + " " + At(r, c) + " is given twice";
        slot = cell.get();
    }
    // A missing solution and an empty one are both accepted; WriteWorld writes the same empty
    // array for either.
    if (!level.Solution() || level.Solution()->empty()) return "";
    const auto& path = *level.Solution();
    // The right number of points, together with the test for second visits below, means that the
    // path covers every cell exactly once.
    if ((long long)path.size() != cells)
        return "the stored solution has " + std::to_string(path.size()) + " points, the board has " +
               std::to_string(cells) + " cells";
    std::vector<char> visited(static_cast<std::size_t>(cells), 0);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int r = path[i].Row(), c = path[i].Column();
        const std::string point = "solution point " + std::to_string(i + 1) + " " + At(r, c);
        if (r < 0 || r >= h || c < 0 || c >= w) return point + " lies outside the board";
        const std::size_t index =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c);
        if (visited[index]) return point + " visits its cell a second time";
        visited[index] = 1;
        if (i == 0) continue;
        const int pr = path[i - 1].Row(), pc = path[i - 1].Column();
        const int side = SideTowards(pr, pc, r, c);
        if (side < 0) return point + " is not next to the point before it";
        const Cell* from =
            at[static_cast<std::size_t>(pr) * static_cast<std::size_t>(w) + static_cast<std::size_t>(pc)];
        // (side + 2) % 4 is the opposite side: right (1) faces left (3), and 3 leads back to 1.
        // Either flag blocks the step, because a wall may still be flagged on one side only at
        // this point.
        if (from->HasWall(side) || at[index]->HasWall((side + 2) % 4)) return point + " is reached through a wall";
    }
    return "";
}

// Sets the missing flag on the neighbour and returns one warning for each wall it closed. The
// change goes straight into the cell records, so it shows wherever those shared records are held.
std::vector<std::string> MendOneSidedWalls(Level& level) {
    std::vector<std::string> warnings;
    const int w = level.Width(), h = level.Height();
    if (w < 1 || h < 1 || (long long)level.Cells().size() != (long long)w * h) return warnings;
    std::vector<Cell*> at(level.Cells().size(), nullptr);
    for (const CellPtr& cell : level.Cells()) {
        const int r = cell->Row(), c = cell->Column();
        if (r < 0 || r >= h || c < 0 || c >= w) return warnings;
        at[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] = cell.get();
    }
    // Indexed by side number, in the same order that SideTowards returns: top, right, bottom,
    // left.
    static constexpr int kRow[4] = {-1, 0, 1, 0}, kColumn[4] = {0, 1, 0, -1};
    static constexpr const char* kSide[4] = {"top", "right", "bottom", "left"};
    for (Cell* cell : at) {
        if (!cell) return warnings;  // a position given twice: LevelProblem says so
        for (int side = 0; side < 4; ++side) {
            if (!cell->HasWall(side)) continue;
            const int r = cell->Row() + kRow[side], c = cell->Column() + kColumn[side];
            // A wall on the outer edge has no cell behind it, so there is nothing to match. For
            // the top of (0,0) the row becomes -1.
            if (r < 0 || r >= h || c < 0 || c >= w) continue;
            Cell* other = at[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)];
            if (other->HasWall((side + 2) % 4)) continue;
            // With a right wall on (0,0) that (0,1) lacks, side 1 leads to side 3 of (0,1). When
            // the loop reaches (0,1), it finds both flags set, so the same wall is not reported
            // twice.
            other->Wall()[static_cast<std::size_t>((side + 2) % 4)] = true;
            warnings.push_back("cell " + At(cell->Row(), cell->Column()) + ": the wall on its " + kSide[side] +
                               " side is not flagged on " + At(r, c) + "; closed on both");
        }
    }
    return warnings;
}

// The key names have to match those in Lookup: a name it does not know would be skipped on reading
// without an error.
std::string WriteWorld(const World& world) {
    std::size_t estimate = 16;
    for (const Level& level : world.Levels()) {
        // Only a guess at the capacity; a longer text just makes the string grow. A cell with
        // one-digit coordinates and four times false takes 54 characters with its comma, and such
        // a solution point takes 21.
        estimate += 128 + level.Cells().size() * 64 + (level.Solution() ? level.Solution()->size() * 28 : 0);
    }
    std::string out;
    out.reserve(estimate);
    out += "{\"levels\":[";
    bool firstLevel = true;
    for (const Level& level : world.Levels()) {
        if (!firstLevel) out += ',';
        firstLevel = false;
        out += "{\"width\":";
        AppendInt(out, level.Width());
        out += ",\"height\":";
        AppendInt(out, level.Height());
        out += ",\"possibleSolutions\":";
        AppendInt(out, level.PossibleSolutions());
        out += ",\"minCurvesCount\":";
        AppendInt(out, level.MinCurvesCount());
        out += ",\"cells\":[";
        bool first = true;
        for (const CellPtr& cell : level.Cells()) {
            if (!first) out += ',';
            first = false;
            out += "{\"row\":";
            AppendInt(out, cell->Row());
            out += ",\"column\":";
            AppendInt(out, cell->Column());
            out += ",\"wall\":[";
            // The flags carry no names, so their order is part of the format: the reader stores
            // the first as side 0 and the fourth as side 3.
            for (int side = 0; side < 4; ++side) {
                if (side > 0) out += ',';
                out += cell->HasWall(side) ? "true" : "false";
            }
            out += "]}";
        }
        out += "],\"solution\":[";
        // A level without a solution still gets an empty array, so it reads back as an empty
        // solution rather than as none.
        if (level.Solution()) {
            first = true;
            for (const Coordinates& point : *level.Solution()) {
                if (!first) out += ',';
                first = false;
                out += "{\"row\":";
                AppendInt(out, point.Row());
                out += ",\"column\":";
                AppendInt(out, point.Column());
                out += '}';
            }
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

LoadResult DataLoader::LoadData(DataSource& source, const std::string& fileName) {
    FileText file = source.ReadFile(fileName);
    // A file that cannot be found gives an error result, with the source's own explanation in
    // brackets if it has one. A file that was found but is empty goes on to ParseWorld, which has
    // its own message for it.
    if (!file.found) {
        std::string error = fileName + ": file not found, no world";
        if (!file.error.empty()) error += " (" + file.error + ")";
        return LoadResult{std::nullopt, std::move(error), {}};
    }
    return ParseWorld(file.text, fileName);
}

}  // namespace model
