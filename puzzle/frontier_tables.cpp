// The frozen tables' sorting and lookups, and the fewest-turns arrays built from them.
#include <algorithm>
#include <new>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define DOTPATH_OWN_PAGES 1
#endif

#include "puzzle/frontier_tables.h"

namespace solver::frontier {

#ifdef DOTPATH_OWN_PAGES
// Smaller arrays come from the heap, which serves them faster.
constexpr size_t kOwnPages = size_t{1} << 17;
constexpr size_t kDropFirst = size_t{1} << 20;

void* TakePages(size_t bytes) {
    if (bytes < kOwnPages) return ::operator new(bytes);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}
void GivePages(void* p, size_t bytes) {
    if (bytes < kOwnPages) {
        ::operator delete(p);
        return;
    }
    // Unmapping frees the pages under the process's one map lock, so workers giving back
    // their arrays at once would wait on one another; dropping the pages first lets them go
    // side by side.
    if (bytes >= kDropFirst) madvise(p, bytes, MADV_DONTNEED);
    munmap(p, bytes);
}
#else
void* TakePages(size_t bytes) { return ::operator new(bytes); }
void GivePages(void* p, size_t) { ::operator delete(p); }
#endif

Fewest::Fewest(const Frozen& f, int w, int plugs) : Fewest(f, w, plugs, 0, f.keys.size()) {}

Fewest::Fewest(const Frozen& f, int w, int plugs, size_t from, size_t to) : mask_((1ull << plugs) - 1) {
    dense_.assign(size_t{1} << plugs, kNone);
    for (size_t i = from; i < to; ++i) {
        // The taken plugs (at most 16) side by side, in reverse order.
        const uint64_t x = Compact(Occupied(f.keys[i]));
        const uint64_t mirrored =
            (uint64_t{kReversed.bits[x & 0xFF]} << 8 | kReversed.bits[(x >> 8) & 0xFF]) >> (16 - w);
        uint16_t& t = dense_[mirrored & mask_];
        t = std::min(t, f.turns[i]);
    }
}
}  // namespace solver::frontier
