/*
 * Turns grids and stored levels into the solver's board form, and turns the solver's path counts
 * back into the numbers a level file holds. It also works out how much memory the solver may use
 * and whether a board fits that limit before solving starts. The machine's figures are read in one
 * function and weighed in another that takes them as plain arguments, so the arithmetic gives the
 * same answer for the same input. Size and method names given as text are parsed strictly, and bad
 * text gives an empty optional. The functions keep no state between calls, so they can be called
 * in any order.
 */
#include "tools/batch/solver_bridge.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

namespace tools {

solver::Board BoardOf(const Grid& grid) {
    solver::Board board = solver::Board::Open(grid.Width(), grid.Height());
    for (const auto& row : grid.Cells())
        for (const auto& cell : row)
            for (int side = 0; side < 4; ++side)
                if (cell->HasWall(side)) board.AddWall(cell->Row(), cell->Column(), side);
    return board;
}

solver::Board BoardOf(const model::Level& level) {
    solver::Board board = solver::Board::Open(std::max(level.Width(), 0), std::max(level.Height(), 0));
    for (const auto& cell : level.Cells()) {
        if (cell->Row() < 0 || cell->Row() >= board.height || cell->Column() < 0 || cell->Column() >= board.width)
            continue;
        // A cell's wall list may hold fewer than four sides; the missing ones count as open.
        for (int side = 0; side < 4 && side < int(cell->Wall().size()); ++side)
            if (cell->HasWall(side)) board.AddWall(cell->Row(), cell->Column(), side);
    }
    return board;
}

// With 16 GiB of physical memory, no address-space limit and a cgroupMax of "4294967296", the
// limit falls from 8 GiB to 2 GiB. The text "max" has no leading digit, so used stays 0 and the
// cgroup sets no limit.
size_t DefaultMaxMemoryOf(uint64_t physicalBytes, uint64_t addressSpaceLimit, const std::string& cgroupMax) {
    uint64_t limit = physicalBytes > 0 ? physicalBytes / 2 : uint64_t(solver::kDefaultMaxMemory);
    if (addressSpaceLimit > 0) limit = std::min(limit, addressSpaceLimit / 2);
    uint64_t cgroup = 0;
    size_t used = 0;
    while (used < cgroupMax.size() && std::isdigit(static_cast<unsigned char>(cgroupMax[used]))) {
        // Stops before the next digit could overflow; the digits read so far already exceed
        // 1.8e18.
        if (cgroup > (UINT64_MAX - 9) / 10) break;
        cgroup = cgroup * 10 + uint64_t(cgroupMax[used++] - '0');
    }
    if (used > 0 && cgroup > 0) limit = std::min(limit, cgroup / 2);
    // Halving a limit of 1 gives 0, so the result is raised to at least one byte.
    limit = std::max<uint64_t>(limit, 1);
    // Where size_t has 32 bits, the cast would cut off high bits, so the limit is capped first.
    return sizeof(size_t) >= 8 ? size_t(limit) : size_t(std::min<uint64_t>(limit, solver::kDefaultMaxMemory));
}

size_t DefaultMaxMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure; 0 then selects the solver's default as the starting limit.
    const uint64_t physical = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
    uint64_t addressSpace = 0;
    if (struct rlimit r{}; ::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
        addressSpace = uint64_t(r.rlim_cur);
    // The cgroup (v2) the process runs in: "0::/path" in /proc/self/cgroup.
    std::string cgroupMax;
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // For "0::/a" the file read is /sys/fs/cgroup/a/memory.max. If either file can't be
        // opened, cgroupMax stays empty and sets no limit.
        if (line.rfind("0::", 0) != 0) continue;
        std::ifstream max("/sys/fs/cgroup" + line.substr(3) + "/memory.max");
        std::getline(max, cgroupMax);
        break;
    }
    return DefaultMaxMemoryOf(physical, addressSpace, cgroupMax);
}

std::optional<size_t> ParseBytes(const std::string& text) {
    size_t i = 0;
    unsigned long long value = 0;
    // Refuses signs and leading spaces as well as empty text.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > (~0ull - 9) / 10) return std::nullopt;
        value = value * 10 + unsigned(text[i] - '0');
    }
    int shift = 0;
    if (i < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[i]))) {
            case 'K': shift = 10; break;
            case 'M': shift = 20; break;
            case 'G': shift = 30; break;
            case 'T': shift = 40; break;
            default: return std::nullopt;
        }
        ++i;
        // "2M" and "2MB" both give 2097152, while "2B" fails in the switch above and "2MBx" here.
        if (i < text.size() && (text[i] == 'B' || text[i] == 'b')) ++i;
        if (i != text.size()) return std::nullopt;
    }
    // Tested before shifting, as the shift would silently drop high bits: with T, 16777215 is the
    // largest number that passes.
    if (value == 0 || value > (~0ull >> shift) || (value << shift) > SIZE_MAX) return std::nullopt;
    return size_t(value << shift);
}

std::string SolverLimit(int width, int height, solver::Method method, size_t maxMemory) {
    if (width < 1 || height < 1)
        return "the board must be at least 1 x 1, not " + std::to_string(width) + " x " + std::to_string(height);
    // Widened before multiplying, so that two large int sides can't overflow.
    int64_t cells = int64_t(width) * height;
    int shorter = std::min(width, height);
    switch (method) {
        case solver::Method::Enumerate:
            if (cells > 128)
                return "the enumerating solver takes at most 128 cells, a " + std::to_string(width) + " x " +
                       std::to_string(height) + " board has " + std::to_string(cells);
            break;
        case solver::Method::Frontier:
        case solver::Method::Auto:
            // A 3 x 4 board passes here under Auto without the width and memory checks; a 1 x 13
            // board goes through both.
            if (method == solver::Method::Auto && cells <= 12) break;  // Auto enumerates these
            if (shorter > solver::kFrontierMaxWidth)
                return "the solver takes boards whose shorter side is at most " +
                       std::to_string(solver::kFrontierMaxWidth) + " cells, not " + std::to_string(width) + " x " +
                       std::to_string(height);
            if (double need = solver::EstimateFrontierBytes(width, height); need > double(maxMemory))
                return "a " + std::to_string(width) + " x " + std::to_string(height) + " board needs about " +
                       std::to_string(int64_t(need / double(1 << 20))) + " MiB, more than the memory limit of " +
                       std::to_string(maxMemory >> 20) + " MiB";
            break;
    }
    return "";
}

const char* MethodName(solver::Method method) {
    switch (method) {
        case solver::Method::Enumerate: return "enumerate";
        case solver::Method::Frontier: return "frontier";
        case solver::Method::Auto: return "auto";
    }
    return "auto";
}

std::optional<solver::Method> ParseMethod(const std::string& name) {
    if (name == "enumerate") return solver::Method::Enumerate;
    if (name == "frontier") return solver::Method::Frontier;
    if (name == "auto") return solver::Method::Auto;
    return std::nullopt;
}

// Half of the largest uint64_t is the largest int64_t, so the cast can't turn negative.
int64_t UndirectedCount(uint64_t directedCount) { return int64_t(directedCount / 2); }

// A directed count of 4294967295 still fits, as it halves to 2147483647; 4294967296 does not.
bool FitsLevelFile(uint64_t directedCount) { return directedCount / 2 <= uint64_t(kMaxStoredSolutions); }

int StoredSolutions(uint64_t directedCount) {
    return FitsLevelFile(directedCount) ? int(directedCount / 2) : kMaxStoredSolutions;
}

bool FitsLevelFile(const solver::Count& directedCount) {
    // The 64-bit value is used only once the count is known to fit in it.
    return directedCount.FitsIn64() && FitsLevelFile(directedCount.Saturated64());
}

int StoredSolutions(const solver::Count& directedCount) {
    return FitsLevelFile(directedCount) ? StoredSolutions(directedCount.Saturated64()) : kMaxStoredSolutions;
}

}  // namespace tools
