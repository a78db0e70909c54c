// The covering-path count without listing paths: a dynamic programme that visits the cells line
// by line and keeps, for every way the path pieces already laid can cross the frontier (which
// frontier edges carry a piece, and how they pair up), the number of ways to get there, the fewest
// turns among them and how many ways reach that fewest.
//
// A frontier of w cells has w + 1 plugs: the edges going down out of the cells already visited in
// the current line, the edge going right into the current cell, and the edges coming down into the
// cells not yet visited. A plug holds 2 bits: 0 no edge, kOpen / kClose the left and right end of
// one piece (pieces never cross, so they nest like brackets), or kSingle when the piece's other
// end is one of the path's two ends, already placed. At most two ends exist, pieces never close
// into a loop, and the two single pieces may only be joined at the last cell.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>

#include "puzzle/solver.h"

namespace solver {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kOpen = 1, kClose = 2, kSingle = 3;
constexpr uint64_t kLow = 0x5555555555555555ull;        // the low bit of every plug
constexpr uint64_t kEvenPlugs = 0x1111111111111111ull;  // the low bit of plugs 0, 2, 4, ...
constexpr int kUnreachable = std::numeric_limits<int>::max();
constexpr int kMaxTurns = std::numeric_limits<uint16_t>::max() - 1;

inline uint64_t Plug(uint64_t code, int p) { return (code >> (2 * p)) & 3; }
inline uint64_t WithPlug(uint64_t code, int p, uint64_t v) { return (code & ~(3ull << (2 * p))) | (v << (2 * p)); }
inline int Singles(uint64_t code) { return std::popcount(code & (code >> 1) & kLow); }
inline uint64_t Occupied(uint64_t code) { return (code | (code >> 1)) & kLow; }

// Bracket matching four plugs (one byte of a code) at a time. For a byte and the depth of open
// pieces on entry (0 to 3), the place of the plug that closes the piece open on entry, or 4;
// and the byte's opens less closes. Scanned from the low plug up to find a kClose, from the high
// plug down to find a kOpen.
struct ByteBrackets {
    std::array<std::array<uint8_t, 256>, 4> closeAt{}, openAt{};
    std::array<int8_t, 256> up{}, down{};
    constexpr ByteBrackets() {
        for (int byte = 0; byte < 256; ++byte) {
            for (int d = 0; d < 4; ++d) {
                closeAt[d][byte] = openAt[d][byte] = 4;
                for (int k = 0, depth = d; k < 4; ++k) {
                    const int v = (byte >> (2 * k)) & 3;
                    if (v == kOpen)
                        ++depth;
                    else if (v == kClose && depth-- == 0) {
                        closeAt[d][byte] = static_cast<uint8_t>(k);
                        break;
                    }
                }
                for (int k = 0, depth = d; k < 4; ++k) {
                    const int v = (byte >> (2 * (3 - k))) & 3;
                    if (v == kClose)
                        ++depth;
                    else if (v == kOpen && depth-- == 0) {
                        openAt[d][byte] = static_cast<uint8_t>(k);
                        break;
                    }
                }
            }
            int net = 0;
            for (int k = 0; k < 4; ++k) {
                const int v = (byte >> (2 * k)) & 3;
                net += v == kOpen ? 1 : v == kClose ? -1 : 0;
            }
            up[byte] = static_cast<int8_t>(net);
            down[byte] = static_cast<int8_t>(-net);
        }
    }
};
constexpr ByteBrackets kBrackets;

// The kClose that pairs with the kOpen at p, and the other way round.
inline int CloseOf(uint64_t code, int p) {
    uint64_t x = code >> (2 * (p + 1));
    int depth = 0;
    for (int base = p + 1;; base += 4, x >>= 8) {
        const unsigned byte = x & 0xFF;
        if (depth < 4 && kBrackets.closeAt[depth][byte] < 4) return base + kBrackets.closeAt[depth][byte];
        depth += kBrackets.up[byte];
    }
}
inline int OpenOf(uint64_t code, int p) {
    uint64_t x = code << (64 - 2 * p);  // plug p - 1 at the top
    int depth = 0;
    for (int base = p - 1;; base -= 4, x <<= 8) {
        const unsigned byte = x >> 56;
        if (depth < 4 && kBrackets.openAt[depth][byte] < 4) return base - kBrackets.openAt[depth][byte];
        depth += kBrackets.down[byte];
    }
}
inline int PartnerOf(uint64_t code, int p) { return Plug(code, p) == kOpen ? CloseOf(code, p) : OpenOf(code, p); }
// The plugs of each byte in reverse order, and the bits of each byte in reverse order.
struct ByteReversals {
    uint8_t plugs[256]{}, bits[256]{};
    constexpr ByteReversals() {
        for (int x = 0; x < 256; ++x) {
            plugs[x] = static_cast<uint8_t>(((x & 3) << 6) | ((x >> 2 & 3) << 4) | ((x >> 4 & 3) << 2) | (x >> 6));
            for (int b = 0; b < 8; ++b)
                if (x >> b & 1) bits[x] |= static_cast<uint8_t>(1 << (7 - b));
        }
    }
};
inline constexpr ByteReversals kReversed;

// The same frontier of w plugs seen from the other side of the line: plugs in reverse order,
// each piece's open and close end swapped.
inline uint64_t Mirror(uint64_t code, int w) {
    uint64_t x = __builtin_bswap64(code), out = 0;
    for (int b = 0; b < 8; ++b) out |= uint64_t{kReversed.plugs[(x >> (8 * b)) & 0xFF]} << (8 * b);
    out >>= 2 * (32 - w);
    return ((out & kLow) << 1) | ((out >> 1) & kLow);
}

// The low bits of the plugs (as Occupied gives them) side by side: one bit per plug, in order.
inline uint64_t Compact(uint64_t x) {
    x &= kLow;
    x = (x | (x >> 1)) & 0x3333333333333333ull;
    x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return (x | (x >> 16)) & 0xFFFFFFFFull;
}

struct Frozen;
// For the states at one line boundary, seen from the other side of the line: the fewest turns
// for each set of taken plugs among the first few, in an array indexed by those plugs. A run over
// the line asks it for every state it makes, with as many plugs as it has laid.
class Fewest {
public:
    Fewest() = default;
    Fewest(const Frozen& f, int w, int plugs);
    // The same for one plug less.
    Fewest Shorter() const {
        Fewest s;
        s.mask_ = mask_ >> 1;
        const size_t half = dense_.size() / 2;
        s.dense_.resize(half);
        for (size_t x = 0; x < half; ++x) s.dense_[x] = std::min(dense_[x], dense_[x + half]);
        return s;
    }
    // The fewest turns for those taken plugs (as Occupied gives them), or kUnreachable.
    int Of(uint64_t taken) const {
        const uint16_t t = dense_[Compact(taken) & mask_];
        return t == kNone ? kUnreachable : t;
    }
    static constexpr int kMaxPlugs = 16;

private:
    static constexpr uint16_t kNone = std::numeric_limits<uint16_t>::max();
    uint64_t mask_ = 0;
    std::vector<uint16_t> dense_ = {kNone};
};

// ---- counts ----

template <int N>
struct Wide {
    std::array<uint64_t, N> w{};
};
inline void AddTo(u128& a, const u128& b, bool& over) {
    u128 s = a + b;
    over |= s < a;
    a = s;
}
// The first try: 128 bits in two words (8-byte aligned, so that an entry takes 32 bytes), and
// 32 bits for the ways with the fewest turns, which are few. Either overflowing means a rerun
// with wide counts.
struct Narrow {
    uint64_t lo = 0, hi = 0;
};
inline void AddTo(Narrow& a, const Narrow& b, bool& over) {
    u128 x = (u128{a.hi} << 64) | a.lo, y = (u128{b.hi} << 64) | b.lo;
    AddTo(x, y, over);
    a.lo = static_cast<uint64_t>(x);
    a.hi = static_cast<uint64_t>(x >> 64);
}
inline void AddTo(uint32_t& a, const uint32_t& b, bool& over) {
    uint32_t s = a + b;
    over |= s < a;
    a = s;
}
template <class C>
struct AtMinOf {
    using type = C;
};
template <>
struct AtMinOf<Narrow> {
    using type = uint32_t;
};
template <class C>
using MinCount = typename AtMinOf<C>::type;
template <int N>
inline void AddTo(Wide<N>& a, const Wide<N>& b, bool& over) {
    uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        u128 s = u128{a.w[i]} + b.w[i] + carry;
        a.w[i] = static_cast<uint64_t>(s);
        carry = static_cast<uint64_t>(s >> 64);
    }
    over |= carry != 0;
}
template <class C>
C One() {
    C c{};
    if constexpr (std::is_same_v<C, u128> || std::is_same_v<C, uint32_t>)
        c = 1;
    else if constexpr (std::is_same_v<C, Narrow>)
        c.lo = 1;
    else if constexpr (requires { c.w[0]; })
        c.w[0] = 1;
    return c;
}
inline Count ToCount(const Narrow& v) { return Count::FromWords({v.lo, v.hi}); }
inline Count ToCount(uint32_t v) { return Count(v); }
template <int N>
Count ToCount(const Wide<N>& v) {
    return Count::FromWords(std::vector<uint64_t>(v.w.begin(), v.w.end()));
}

// ---- workers ----

// A fixed team of threads; the caller is worker 0.
class Workers {
public:
    explicit Workers(int n) {
        // A system that gives fewer threads (or none, as a single-threaded WebAssembly build)
        // gets a smaller team: the results do not depend on its size.
        try {
            for (int t = 1; t < n; ++t) threads_.emplace_back([this, t] { Loop(t); });
        } catch (const std::system_error&) {}
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        start_.notify_all();
        for (auto& t : threads_) t.join();
    }
    int Size() const { return static_cast<int>(threads_.size()) + 1; }
    // job(t) for every worker t; returns when all are done, and rethrows the first error.
    void Run(const std::function<void(int)>& job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = &job;
            pending_ = static_cast<int>(threads_.size());
            error_ = nullptr;
            ++generation_;
        }
        start_.notify_all();
        Do(job, 0);
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [&] { return pending_ == 0; });
        job_ = nullptr;
        if (error_) std::rethrow_exception(error_);
    }

private:
    void Do(const std::function<void(int)>& job, int t) {
        try {
            job(t);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_);
            if (!error_) error_ = std::current_exception();
        }
    }
    void Loop(int t) {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            {
                std::unique_lock<std::mutex> lock(m_);
                start_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                job = job_;
            }
            Do(*job, t);
            {
                std::lock_guard<std::mutex> lock(m_);
                if (--pending_ == 0) done_.notify_one();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    uint64_t generation_ = 0;
    int pending_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
};

// ---- state tables ----

inline uint64_t Mix(uint64_t k) { return k * 0x9E3779B97F4A7C15ull; }
inline uint64_t MixShard(uint64_t k) { return (k ^ (k >> 29)) * 0xBF58476D1CE4E5B9ull; }

// The programme's runs that only ask about turns carry no counts.
struct None {};
inline void AddTo(None&, const None&, bool&) {}

// Board cells up to this many can be named by a state's first end.
constexpr uint16_t kNoEnd = std::numeric_limits<uint16_t>::max();

template <class C>
struct Entry {
    uint64_t key;
    [[no_unique_address]] C count;
    [[no_unique_address]] MinCount<C> atMin;  // ways with the fewest turns
    uint16_t turns;
    // Among the ways with the fewest turns, the first board cell (in board order) that is an end
    // of the path, or kNoEnd. Fewest turns then first end is an order that completions keep, so
    // the run's outcome names the first cell at which a path with the fewest turns starts.
    uint16_t first;
};
inline void KeepFirst(int turns, uint16_t first, int& minTurns, uint16_t& best) {
    if (turns < minTurns)
        best = first;
    else if (turns == minTurns)
        best = std::min(best, first);
}

static_assert(sizeof(Entry<Narrow>) == 32, "a counting state in half a cache line");
static_assert(sizeof(Entry<None>) == 16);

// States with their fewest turns and, when counting, their number of ways and the number of those
// with the fewest turns; stored densely (one entry per state, so that an update touches one
// place) and found through an open-addressed index of 4-byte slots.
template <class C>
class StateTable {
public:
    void Clear() {
        // A table left large by an earlier run clears only the slots it uses, latest first, so
        // that every probe still runs over the slots of the entries placed before it.
        if (entries_.size() * 16 < slots_.size()) {
            const size_t mask = slots_.size() - 1;
            for (size_t k = entries_.size(); k-- > 0;) {
                const auto& e = entries_[k];
                size_t i = (Mix(e.key) >> shift_) & mask;
                while (slots_[i] && entries_[slots_[i] - 1].key != e.key) i = (i + 1) & mask;
                slots_[i] = 0;
            }
        } else if (!slots_.empty()) {
            std::fill(slots_.begin(), slots_.end(), 0u);
        }
        entries_.clear();
    }
    void Reserve(size_t states) {
        size_t want = 64;
        while (want < states * 2) want *= 2;
        if (want > slots_.size()) Rehash(want);
        entries_.reserve(states);
    }
    // Returns the state's place among the entries. Inlined: it is the inner loop of every step.
    __attribute__((always_inline)) uint32_t Add(uint64_t key, int turns, const C& count, const MinCount<C>& atMin,
                                                uint16_t first, bool& over) {
        if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(64, slots_.size() * 2));
        const size_t mask = slots_.size() - 1;
        for (size_t i = (Mix(key) >> shift_) & mask;; i = (i + 1) & mask) {
            const uint32_t s = slots_[i];
            if (s == 0) {
                entries_.push_back(Entry<C>{key, count, atMin, static_cast<uint16_t>(turns), first});
                slots_[i] = static_cast<uint32_t>(entries_.size());
                return static_cast<uint32_t>(entries_.size() - 1);
            }
            Entry<C>& e = entries_[s - 1];
            if (e.key == key) {
                AddTo(e.count, count, over);
                if (turns < e.turns) {
                    e.atMin = atMin;
                    e.turns = static_cast<uint16_t>(turns);
                    e.first = first;
                } else if (turns == e.turns) {
                    AddTo(e.atMin, atMin, over);
                    e.first = std::min(e.first, first);
                }
                return s - 1;
            }
        }
    }
    // The place of a state among the entries, or -1.
    int64_t Find(uint64_t key) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = (Mix(key) >> shift_) & mask;; i = (i + 1) & mask) {
            const uint32_t s = slots_[i];
            if (s == 0) return -1;
            if (entries_[s - 1].key == key) return s - 1;
        }
    }
    // Adds a batch of states. The table is far larger than the caches, so the slots and then the
    // entries of the whole batch are fetched first, and their misses overlap.
    __attribute__((always_inline)) void AddBatch(const Entry<C>* items, size_t n, bool& over) {
        while ((entries_.size() + n) * 2 > slots_.size()) Rehash(std::max<size_t>(64, slots_.size() * 2));
        const size_t mask = slots_.size() - 1;
        size_t at[kBatch];
        for (size_t k = 0; k < n; ++k) {
            at[k] = (Mix(items[k].key) >> shift_) & mask;
            __builtin_prefetch(&slots_[at[k]]);
        }
        for (size_t k = 0; k < n; ++k)
            if (uint32_t s = slots_[at[k]]) __builtin_prefetch(&entries_[s - 1]);
        for (size_t k = 0; k < n; ++k)
            Add(items[k].key, items[k].turns, items[k].count, items[k].atMin, items[k].first, over);
    }
    static constexpr size_t kBatch = 16;

    size_t Size() const { return entries_.size(); }
    const Entry<C>& At(size_t i) const { return entries_[i]; }
    void SetFirst(size_t i, uint16_t first) { entries_[i].first = first; }

    // Lines that follow recorded edges fill the entries by place and leave the slots empty; the
    // keys are written back and the slots rebuilt where hashing takes over again.
    void Unindex() { std::fill(slots_.begin(), slots_.end(), 0u); }
    Entry<C>* Overwrite(size_t n) {
        entries_.resize(n);
        return entries_.data();
    }
    const Entry<C>* Data() const { return entries_.data(); }
    void SetKey(size_t i, uint64_t key) { entries_[i].key = key; }
    void Reindex() {
        size_t want = 64;
        while (want < entries_.size() * 2) want *= 2;
        Rehash(std::max(want, slots_.size()));
    }
    void Forget() {
        entries_.clear();
        Unindex();
    }
    // Puts the entries in the order of their places in `order`.
    void Reorder(const std::vector<uint32_t>& order) {
        std::vector<Entry<C>> sorted(order.size());
        for (size_t i = 0; i < order.size(); ++i) sorted[i] = entries_[order[i]];
        std::copy(sorted.begin(), sorted.end(), entries_.begin());
        Reindex();
    }
    uint64_t Key(size_t i) const { return entries_[i].key; }
    int Turns(size_t i) const { return entries_[i].turns; }
    size_t Bytes() const { return entries_.capacity() * sizeof(Entry<C>) + slots_.capacity() * 4; }

private:
    void Rehash(size_t n) {
        slots_.assign(n, 0u);
        shift_ = 64 - std::countr_zero(n);
        const size_t mask = n - 1;
        for (size_t s = 0; s < entries_.size(); ++s) {
            size_t i = (Mix(entries_[s].key) >> shift_) & mask;
            while (slots_[i]) i = (i + 1) & mask;
            slots_[i] = static_cast<uint32_t>(s + 1);
        }
    }

    int shift_ = 58;
    std::vector<Entry<C>> entries_;
    std::vector<uint32_t> slots_;
};

// A step's states, split into shards by key so that workers can fill them side by side.
template <class C>
struct Layer {
    std::vector<StateTable<C>> shards;
    int shardBits = 0;

    void Init(int bits) {
        shardBits = bits;
        shards.assign(size_t{1} << bits, StateTable<C>{});
    }
    size_t ShardOf(uint64_t key) const {
        return shardBits ? static_cast<size_t>(MixShard(key) >> (64 - shardBits)) : 0;
    }
    void Clear() {
        for (auto& s : shards) s.Clear();
    }
    size_t Size() const {
        size_t n = 0;
        for (const auto& s : shards) n += s.Size();
        return n;
    }
    size_t Bytes() const {
        size_t n = 0;
        for (const auto& s : shards) n += s.Bytes();
        return n;
    }
    void Add(uint64_t key, int turns, const C& count, const MinCount<C>& atMin, uint16_t first, bool& over) {
        shards[ShardOf(key)].Add(key, turns, count, atMin, first, over);
    }
};

// A frozen table: the states at one line boundary of a sweep, with their fewest turns. Sorted on
// first use by which plugs are taken and then by turns, so that a join finds its candidates in one
// range, the most promising first.
struct Frozen {
    std::vector<uint64_t> keys;
    std::vector<uint16_t> turns;
    bool sorted = false;
    std::vector<Fewest> leading;  // Fewest(*this, w, j + 1) for each place j of a line, once asked
    size_t Bytes() const { return keys.capacity() * 8 + turns.capacity() * 2; }

    const std::vector<Fewest>& Leading(int w) {
        if (leading.empty()) {
            leading.resize(w);
            leading[w - 1] = Fewest(*this, w, w);
            for (int j = w - 2; j >= 0; --j) leading[j] = leading[j + 1].Shorter();
        }
        return leading;
    }

    void Sort() {
        if (sorted) return;
        sorted = true;
        uint64_t all = 0;
        int maxTurns = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            all |= Occupied(keys[i]);
            maxTurns = std::max<int>(maxTurns, turns[i]);
        }
        const int bits = 64 - std::countl_zero(Compact(all));
        if (bits <= 20 && (size_t{1} << bits) <= 4 * keys.size()) {
            // Counting sorts, by turns and then (stably) by taken plugs: two passes over the table.
            std::vector<uint64_t> k2(keys.size());
            std::vector<uint16_t> t2(keys.size());
            std::vector<uint32_t> at(std::max<size_t>(maxTurns + 2, (size_t{1} << bits) + 1));
            auto pass = [&](auto bucketOf, size_t buckets, const std::vector<uint64_t>& kin,
                            const std::vector<uint16_t>& tin, std::vector<uint64_t>& kout,
                            std::vector<uint16_t>& tout) {
                std::fill(at.begin(), at.begin() + buckets + 1, 0u);
                for (size_t i = 0; i < kin.size(); ++i) ++at[bucketOf(kin[i], tin[i]) + 1];
                for (size_t b = 0; b < buckets; ++b) at[b + 1] += at[b];
                for (size_t i = 0; i < kin.size(); ++i) {
                    uint32_t to = at[bucketOf(kin[i], tin[i])]++;
                    kout[to] = kin[i];
                    tout[to] = tin[i];
                }
            };
            pass([](uint64_t, uint16_t t) { return size_t{t}; }, size_t(maxTurns) + 1, keys, turns, k2, t2);
            pass([](uint64_t k, uint16_t) { return size_t(Compact(Occupied(k))); }, size_t{1} << bits, k2, t2, keys,
                 turns);
            return;
        }
        std::vector<std::pair<std::pair<uint64_t, uint16_t>, uint64_t>> tmp(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) tmp[i] = {{Occupied(keys[i]), turns[i]}, keys[i]};
        std::sort(tmp.begin(), tmp.end());
        for (size_t i = 0; i < keys.size(); ++i) {
            keys[i] = tmp[i].second;
            turns[i] = tmp[i].first.second;
        }
    }
    // The entries whose taken plugs are `occupied`.
    std::pair<size_t, size_t> Range(uint64_t occupied) const {
        auto lower = [&](uint64_t occ) {
            size_t lo = 0, hi = keys.size();
            while (lo < hi) {
                size_t mid = (lo + hi) / 2;
                if (Occupied(keys[mid]) < occ)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        };
        return {lower(occupied), lower(occupied + 1)};
    }
};

Fewest::Fewest(const Frozen& f, int w, int plugs) : mask_((1ull << plugs) - 1) {
    dense_.assign(size_t{1} << plugs, kNone);
    for (size_t i = 0; i < f.keys.size(); ++i) {
        // The taken plugs (at most 16) side by side, in reverse order.
        const uint64_t x = Compact(Occupied(f.keys[i]));
        const uint64_t mirrored =
            (uint64_t{kReversed.bits[x & 0xFF]} << 8 | kReversed.bits[(x >> 8) & 0xFF]) >> (16 - w);
        uint16_t& t = dense_[mirrored & mask_];
        t = std::min(t, f.turns[i]);
    }
}

// The sweep for counting: along the shorter side, from the far end (rows from the bottom, or
// columns from the right), so that its stored states serve the kept-path walk, whose path
// starts near the top left: they serve as the walk's side away from the head until the path
// comes that way. A square board with walls is swept by rows. An open one is swept by columns:
// its kept path runs down the first column, all in the sweep's last line. A caller may ask for
// another.
int CountSweep(const Board& b, const FrontierOptions& options) {
    if (options.countSweep >= 0) return options.countSweep;
    if (b.width == b.height) {
        const bool walled = std::any_of(b.walls.begin(), b.walls.end(), [](uint8_t w) { return w != 0; });
        return walled ? 1 : 3;
    }
    return b.width < b.height ? 1 : 3;
}

// ---- the programme ----

// A view of the board in one sweep order: virtual cell (i, j) of a grid `w` wide and `h` lines
// high is board cell real[i * w + j]. Sweeps: 0 rows from the top, 1 rows from the bottom
// (a half turn), 2 columns from the left, 3 columns from the right (the two transposes).
// Sweeps 0 and 1 (and 2 and 3) see the same line boundaries from both sides.
struct Sweep {
    int kind = 0;
    int w = 0, h = 0;
    bool transposed = false;
    std::vector<int> real;             // virtual cell -> board cell
    std::vector<int> virt;             // board cell -> virtual cell
    std::vector<uint8_t> down, right;  // open edges to the virtual cell below / to the right
};

Sweep MakeSweep(const Board& b, int kind) {
    Sweep s;
    s.kind = kind;
    s.transposed = kind >= 2;
    s.w = s.transposed ? b.height : b.width;
    s.h = s.transposed ? b.width : b.height;
    int n = b.Cells();
    s.real.resize(n);
    s.virt.resize(n);
    for (int i = 0; i < s.h; ++i)
        for (int j = 0; j < s.w; ++j) {
            int r, c;
            switch (kind) {
                case 0:
                    r = i;
                    c = j;
                    break;
                case 1:
                    r = b.height - 1 - i;
                    c = b.width - 1 - j;
                    break;
                case 2:
                    r = j;
                    c = i;
                    break;
                default:
                    r = b.height - 1 - j;
                    c = b.width - 1 - i;
                    break;
            }
            s.real[i * s.w + j] = r * b.width + c;
            s.virt[r * b.width + c] = i * s.w + j;
        }
    s.down.assign(n, 0);
    s.right.assign(n, 0);
    auto linked = [&](int a, int c) {
        for (int side = 0; side < 4; ++side)
            if (b.Neighbor(a, side) == c) return true;
        return false;
    };
    for (int v = 0; v < n; ++v) {
        int i = v / s.w, j = v % s.w;
        if (i + 1 < s.h) s.down[v] = linked(s.real[v], s.real[v + s.w]);
        if (j + 1 < s.w) s.right[v] = linked(s.real[v], s.real[v + 1]);
    }
    return s;
}

enum CellKind : uint8_t { kNormal = 0, kBlocked = 1, kEnd = 2 };
enum Orient : int { kNone = 0, kVertical = 1, kHorizontal = 2 };

// What one run of the programme is asked: which cells are taken out, which cell must be an end
// of the path (and along which orientation the path arrives there from outside), and the most
// turns worth keeping.
struct Constraints {
    std::vector<uint8_t> kind;  // per virtual cell; empty: all normal
    int endCell = -1;           // virtual cell that must be an end, or -1
    int endOrient = kNone;      // orientation of the step into endCell, in virtual terms
    int maxTurns = kMaxTurns;
};

template <class C>
struct Outcome {
    C count{};
    MinCount<C> atMin{};
    int minTurns = kUnreachable;
    bool overflow = false;    // a count outgrew C
    uint16_t first = kNoEnd;  // the first end among the ways with the fewest turns
};

// Shared by every run of one solve: the memory limit and what is held outside the running
// programme, the workers, and the figures.
struct Context {
    FrontierOptions options;
    FrontierStats* stats = nullptr;
    std::unique_ptr<Workers> workers;
    size_t held = 0;  // bytes of stored tables

    void Check(size_t running) const {
        // Summed in 64 bits: on a 32-bit target the sum may pass what a size_t holds.
        const uint64_t total = uint64_t{held} + running;
        if (stats) stats->peakBytes = size_t(std::min<uint64_t>(std::max<uint64_t>(stats->peakBytes, total), SIZE_MAX));
        if (total > options.maxMemory)
            throw MemoryLimit("the solver needs more than the memory limit of " +
                              std::to_string(options.maxMemory >> 20) + " MiB (" + std::to_string(total >> 20) +
                              " MiB held at that step)");
    }
};

// Below this many states a step runs on one thread: handing out the work costs more.
constexpr size_t kParallelStates = 4096;
// Below this many states a step's table fits a core's nearest caches.
constexpr size_t kSmallStates = 1024;

template <class C>
class Programme {
public:
    // `big`: tables large enough to be worth sharing out among the workers.
    Programme(const Sweep& sweep, Context& ctx, bool big = true) : g_(sweep), ctx_(ctx) {
        // Frontiers of up to 9 cells hold a few thousand states at most: one table serves best.
        if (sweep.w <= 9) big = false;
        threads_ = big && ctx.workers ? ctx.workers->Size() : 1;
        // Big tables are split into shards small enough for a core's cache: a step first deals its
        // new states out to the shards in order, then adds each shard's states into its own table.
        int bits = big ? 6 : 0;
        while (threads_ > 1 && (1 << bits) < 4 * threads_) ++bits;
        cur_.Init(bits);
        next_.Init(bits);
        localBits_ = kSourceBits - bits;
    }

    struct Job {
        const Constraints* c = nullptr;
        int firstLine = 0;                     // the lines before it are given by `start`
        const Frozen* start = nullptr;         // null: the empty frontier at line 0
        int stopLine = -1;                     // hand back the states after the lines before it; -1: all
        std::vector<Frozen>* store = nullptr;  // the states at every line boundary (plain runs)
        // The states at the boundaries after firstLine up to captureTo, into capture[boundary].
        std::vector<Frozen>* capture = nullptr;
        int captureTo = -1;
        // For each place of the last line run, the fewest turns the lines beyond need with the
        // plugs laid so far: states that cannot stay within the turn limit with any are dropped.
        const std::vector<Fewest>* leading = nullptr;
        // Keep the states after every cell and where each came from, for TraceBack.
        bool trace = false;
    };

    // Runs the programme; with a stop line the outcome is empty and States() holds the frontier
    // states after the line before the stop line.
    Outcome<C> Run(const Job& sp) {
        if (ctx_.stats) ++ctx_.stats->programmes;
        const Constraints& c = *sp.c;
        const int w = g_.w, n = w * g_.h;
        const int stop = sp.stopLine < 0 ? g_.h : sp.stopLine;
        auto kindOf = [&](int v) -> uint8_t { return c.kind.empty() ? uint8_t{kNormal} : c.kind[v]; };
        int last = -1;
        for (int v = n - 1; v >= 0 && last < 0; --v)
            if (kindOf(v) != kBlocked) last = v;
        Outcome<C> out;
        cur_.Clear();
        if (last < 0) return out;

        // The colour balance (black less white, twice) of the cells after each cell that are to be
        // visited; a cell is black when its line and column add up to an odd number.
        std::vector<int>& balance = balance_;
        balance.assign(n + 1, 0);
        for (int i = g_.h - 1, v = n - 1; i >= sp.firstLine; --i)
            for (int j = w - 1; j >= 0; --j, --v)
                balance[v] = balance[v + 1] + (kindOf(v) == kBlocked ? 0 : ((i + j) & 1) ? 2 : -2);
        const int maxSinglesBefore = c.endCell >= sp.firstLine * w ? 1 : 2;
        bool over = false;
        if (sp.start) {
            // The given states stand after the last cell of the line before: a taken plug leads
            // down into the first line's cell below it.
            Cell boundary;
            boundary.balance = balance[sp.firstLine * w];
            boundary.blackPlugs = (sp.firstLine - 1) & 1 ? kEvenPlugs << 2 : kEvenPlugs;
            uint64_t takenOut = 0;  // the plugs into cells taken out: no piece may come down there
            for (int j = 0; j < w; ++j)
                if (kindOf(sp.firstLine * w + j) == kBlocked) takenOut |= 1ull << (2 * j);
            for (size_t i = 0; i < sp.start->keys.size(); ++i) {
                const uint64_t code = sp.start->keys[i];
                if (sp.start->turns[i] > c.maxTurns || Singles(code) > maxSinglesBefore) continue;
                if ((Occupied(code) & takenOut) || !CanBalance(boundary, code)) continue;
                cur_.Add(code, sp.start->turns[i], C{}, MinCount<C>{}, kNoEnd, over);
            }
        } else {
            cur_.Add(0, 0, One<C>(), One<MinCount<C>>(), kNoEnd, over);
        }
        if (sp.store) {
            sp.store->assign(g_.h + 1, Frozen{});
            Keep(cur_, (*sp.store)[sp.firstLine]);
        }

        const int end = std::min(stop * w, last + 1);
        stored_ = StoredBytes(sp.store);
        if (sp.trace) {
            trail_.resize(std::max(0, end - sp.firstLine * w) + 1);
            traceable_ = true;
            Mark(trail_[0]);
        }
        auto cellAt = [&](int v) {
            Cell cell;
            cell.i = v / w;
            cell.j = v % w;
            cell.kind = kindOf(v);
            cell.shift = cell.j == 0 ? 2 : 0;  // a new line: every plug moves one place on
            cell.isLast = v == last;
            cell.canDown = g_.down[v] && (cell.i + 1 >= g_.h || kindOf(v + w) != kBlocked);
            cell.canRight = g_.right[v] && kindOf(v + 1) != kBlocked;
            cell.maxSingles = (c.endCell > v) ? 1 : 2;
            cell.endOrient = c.endOrient;
            cell.maxTurns = c.maxTurns;
            cell.beyond = nullptr;
            cell.real = g_.real[v] < kNoEnd ? static_cast<uint16_t>(g_.real[v]) : kNoEnd;
            cell.balance = balance[v + 1];
            // After the cell, plug p leads into a black cell when p and the line have the same
            // parity, except the plug into the next cell of the line.
            cell.blackPlugs = cell.i & 1 ? kEvenPlugs << 2 : kEvenPlugs;
            cell.blackPlugs ^= 1ull << (2 * (cell.j + 1));
            if (sp.leading && cell.i == stop - 1) cell.beyond = &(*sp.leading)[cell.j];
            if (sp.trace) cell.real = kNoEnd;  // `first` names where each state came from instead
            return cell;
        };
        // What a whole line of cells asks, for telling lines that step alike; empty when the line
        // does not lie whole within the run or its states depend on more than their keys.
        auto lineSig = [&](int i) {
            std::vector<CellSig> sig;
            if (i < sp.firstLine || (i + 1) * w > end || sp.trace) return sig;
            for (int j = 0; j < w; ++j) {
                const Cell x = cellAt(i * w + j);
                if (x.isLast || x.beyond || x.maxTurns != kMaxTurns) return std::vector<CellSig>{};
                sig.push_back(SigOf(x));
            }
            return sig;
        };
        LeaveSteady();
        firstLine_ = sp.firstLine;
        lineStart_.assign(g_.h, 0);
        lineSteps_ = 0;
        Mode mode = kHash;
        for (int v = sp.firstLine * w; v < end; ++v) {
            const Cell cell = cellAt(v);
            if (cell.j == 0) mode = PlanLine(cell.i, lineSig);
            lineSteps_ += cur_.Size();
            if (mode == kFollow) {
                Follow(cell, graphs_[(cell.i - graphLine_) % period_].cells[cell.j], over);
            } else if (mode == kRecord) {
                if (!Step<true>(cell, out, &graphs_[cell.i - graphLine_].cells[cell.j])) {
                    DropSteady();
                    mode = kHash;
                }
            } else {
                Step<false>(cell, out, nullptr);
            }
            if (cell.j == w - 1 && mode != kHash) EndSteadyLine(cell.i, mode);
            if (sp.trace) Mark(trail_[v - sp.firstLine * w + 1]);
            if (ctx_.stats) ctx_.stats->peakStates = std::max(ctx_.stats->peakStates, cur_.Size());
            if (cell.j == w - 1 || cur_.Size() >= kParallelStates)
                ctx_.Check(cur_.Bytes() + next_.Bytes() + BufferBytes() + stored_ + SteadyBytes());
            if (sp.store && cell.j == w - 1 && cell.i + 1 < g_.h) {
                Keep(cur_, (*sp.store)[cell.i + 1]);
                stored_ += (*sp.store)[cell.i + 1].Bytes();
            }
            if (sp.capture && cell.j == w - 1 && cell.i + 1 <= sp.captureTo) {
                if (sp.capture->size() <= size_t(cell.i + 1)) sp.capture->resize(cell.i + 2);
                Keep(cur_, (*sp.capture)[cell.i + 1]);
            }
        }
        LeaveSteady();
        out.overflow |= over;
        return out;
    }

    const Layer<C>& States() const { return cur_; }

    // After a traced run: the state before each cell of the run and, last, `key`, one of the
    // states it ended with, along one way there with its fewest turns; empty if not traced.
    std::vector<uint64_t> TraceBack(uint64_t key) const {
        if (!traceable_ || trail_.empty()) return {};
        const Trail& end = trail_.back();
        size_t at = std::find(end.keys.begin(), end.keys.end(), key) - end.keys.begin();
        if (at == end.keys.size()) return {};
        std::vector<uint64_t> codes(trail_.size());
        for (size_t k = trail_.size(); k-- > 0;) {
            codes[k] = trail_[k].keys[at];
            if (k > 0) at = trail_[k].from[at];
        }
        return codes;
    }

private:
    struct Cell {
        int i = 0, j = 0;
        uint8_t kind = kNormal;
        int shift = 0;
        bool isLast = false, canDown = false, canRight = false;
        int maxSingles = 2, endOrient = kNone, maxTurns = kMaxTurns;
        const Fewest* beyond = nullptr;
        uint16_t real = kNoEnd;   // the board cell, if it can be named by a first end
        int balance = 0;          // twice the colour balance of the cells still to visit
        uint64_t blackPlugs = 0;  // the low bits of the plugs that lead into black cells
    };

    // ---- steady lines ----
    //
    // Away from the board's first and last lines an open stretch sees the same states at every
    // line, cell by cell (or every other line, where the colours of a line do not balance). The
    // first such lines record, for each state's successors, where they land; the lines after them
    // add counts along those edges by place instead of hashing each new state again. The tables'
    // shards keep the places: a state's shard follows from its key, and within a shard the
    // recorded order is kept.
    enum Mode { kHash, kRecord, kFollow };
    // An edge: the source's shard and place in it, whether the step turns, whether it places a
    // path end; the last edge of each destination is marked.
    static constexpr uint32_t kAddsTurn = 1u << 29, kPlacesEnd = 1u << 30, kLastEdge = 1u << 31;
    static constexpr uint32_t kSourceBits = 29;
    static constexpr size_t kEdgePad = 16;  // read ahead past the last edge
    // What a cell asks of the states, up to the colours: a line of the other colour, whose
    // balance is the opposite, keeps and drops the same states.
    struct CellSig {
        uint8_t kind = kNormal;
        bool canDown = false, canRight = false;
        int maxSingles = 2, endOrient = kNone, balance = 0;
        uint64_t blackPlugs = 0;
        bool operator==(const CellSig&) const = default;
    };
    CellSig SigOf(const Cell& x) const {
        const uint64_t plugs = 2 * (g_.w + 1) >= 64 ? kLow : kLow & ((1ull << (2 * (g_.w + 1))) - 1);
        CellSig sig{x.kind, x.canDown, x.canRight, x.maxSingles, x.endOrient, x.balance, x.blackPlugs & plugs};
        if (!(sig.blackPlugs & 1)) {
            sig.blackPlugs ^= plugs;
            sig.balance = -sig.balance;
        }
        return sig;
    }
    struct CellEdges {
        std::vector<uint32_t> edges;    // shard by shard, destination by destination
        std::vector<size_t> edgeStart;  // per shard, and the end
        std::vector<uint32_t> sizes;    // destinations per shard
        size_t Bytes() const { return edges.capacity() * 4 + edgeStart.capacity() * 8 + sizes.capacity() * 4; }
    };
    struct LineGraph {
        std::vector<CellSig> sig;
        std::vector<CellEdges> cells;
        std::vector<uint64_t> startKeys;  // the states the line starts from, in their order
        std::vector<size_t> startAt;      // per shard, and the end
        size_t Bytes() const {
            size_t n = startKeys.capacity() * 8 + startAt.capacity() * 8;
            for (const auto& c : cells) n += c.Bytes();
            return n;
        }
    };
    struct Scratch {
        std::vector<uint32_t> at, count;
    };
    // The grid is two-coloured and a path changes colour at every step, so each piece of path
    // that covers the cells still to visit, from a plug or a path end to another, covers as many
    // black as white cells, give or take one for the colours of its two ends. A state whose plugs
    // and unplaced path ends cannot make up the balance of those cells cannot be completed.
    __attribute__((always_inline)) static bool CanBalance(const Cell& x, uint64_t key) {
        const uint64_t taken = Occupied(key);
        const int d = x.balance - (2 * std::popcount(taken & x.blackPlugs) - std::popcount(taken));
        const int ends = 2 - Singles(key);  // path ends still to place
        return d <= ends && -d <= ends && ((d + ends) & 1) == 0;
    }
    // The counting runs ask this of every new state: the test for no limit must stay inline.
    __attribute__((always_inline)) static bool Promising(const Cell& x, uint64_t key, int turns) {
        if (!x.beyond) return true;
        return Within(x, key, turns);
    }
    static bool Within(const Cell& x, uint64_t key, int turns) {
        const int fewest = x.beyond->Of(Occupied(key));
        return fewest != kUnreachable && turns + fewest <= x.maxTurns;
    }
    // The transitions of one state at one cell: emit(key, turns added, whether a path end is
    // placed here) for each way on, finish(turns added, the same) when the path is complete here.
    template <class Emit, class Finish>
    __attribute__((always_inline)) static void Expand(uint64_t code, const Cell& x, Emit&& emit, Finish&& finish) {
        const int j = x.j;
        const uint64_t a = Plug(code, j), b = Plug(code, j + 1);
        const uint64_t rest = code & ~(0xFull << (2 * j));
        if (x.kind == kBlocked) {
            if (!a && !b) emit(code, 0);
            return;
        }
        if (x.kind == kEnd) {
            if (a && b) return;
            if (!a && !b) {
                if (Singles(rest) + 1 > 2) return;
                if (x.canDown) emit(rest | kSingle << (2 * j), x.endOrient == kHorizontal, true);
                if (x.canRight) emit(rest | kSingle << (2 * (j + 1)), x.endOrient == kVertical, true);
                return;
            }
            const uint64_t v = a | b;
            const int edge = a ? kHorizontal : kVertical;
            const int add = x.endOrient != kNone && x.endOrient != edge;
            if (v == kSingle) {
                if (x.isLast && rest == 0) finish(add);
            } else if (Singles(rest) + 1 <= 2) {
                emit(WithPlug(rest, PartnerOf(code, a ? j : j + 1), kSingle), add, true);
            }
            return;
        }
        if (!a && !b) {
            if (x.canDown && x.canRight) emit(rest | kOpen << (2 * j) | kClose << (2 * (j + 1)), 1);
            if (Singles(rest) + 1 <= x.maxSingles) {
                if (x.canDown) emit(rest | kSingle << (2 * j), 0, true);
                if (x.canRight) emit(rest | kSingle << (2 * (j + 1)), 0, true);
            }
        } else if (a && b) {
            if (a == kSingle && b == kSingle) {
                if (x.isLast && rest == 0) finish(1);
            } else if (a == kSingle) {
                emit(WithPlug(rest, PartnerOf(code, j + 1), kSingle), 1);
            } else if (b == kSingle) {
                emit(WithPlug(rest, PartnerOf(code, j), kSingle), 1);
            } else if (a == kOpen && b == kClose) {
                // the two ends of one piece: a closed loop
            } else if (a == kClose && b == kOpen) {
                emit(rest, 1);
            } else if (a == kOpen) {  // both open: the inner piece's far end now opens the joined one
                emit(WithPlug(rest, CloseOf(code, j + 1), kOpen), 1);
            } else {  // both close
                emit(WithPlug(rest, OpenOf(code, j), kClose), 1);
            }
        } else {
            const uint64_t v = a | b;
            const bool fromLeft = a != 0;
            if (x.canDown) emit(rest | v << (2 * j), fromLeft);
            if (x.canRight) emit(rest | v << (2 * (j + 1)), !fromLeft);
            if (v == kSingle) {
                if (x.isLast && rest == 0) finish(0, true);
            } else if (Singles(rest) + 1 <= x.maxSingles) {
                emit(WithPlug(rest, PartnerOf(code, a ? j : j + 1), kSingle), 0, true);
            }
        }
    }

    // Runs every state of one shard through the cell, handing the results to `put`, with the
    // edge they came along: the state's place (`base` and its place in the shard) and flags.
    template <class Put>
    void StepShard(const StateTable<C>& in, const Cell& x, Outcome<C>& out, bool& over, uint32_t base, Put&& put) {
        for (size_t s = 0; s < in.Size(); ++s) {
            const Entry<C>& e = in.At(s);
            const uint64_t code = e.key << x.shift;
            const int t0 = e.turns;
            const C n0 = e.count;
            const MinCount<C> m0 = e.atMin;
            const uint16_t f0 = e.first;
            Expand(
                code, x,
                [&](uint64_t key, int add, bool end = false) __attribute__((always_inline)) {
                    if (x.isLast) return;
                    int t = t0 + add;
                    if (t > x.maxTurns || !Promising(x, key, t)) return;
                    // Only placing a path end changes whether the colours can balance.
                    if (end && !CanBalance(x, key)) return;
                    put(key, t, n0, m0, end ? std::min(f0, x.real) : f0,
                        (base + static_cast<uint32_t>(s)) | (add ? kAddsTurn : 0) | (end ? kPlacesEnd : 0));
                },
                [&](int add, bool end = false) {
                    int t = t0 + add;
                    if (t > x.maxTurns) return;
                    AddTo(out.count, n0, over);
                    KeepFirst(t, end ? std::min(f0, x.real) : f0, out.minTurns, out.first);
                    if (t < out.minTurns)
                        out.atMin = m0;
                    else if (t == out.minTurns)
                        AddTo(out.atMin, m0, over);
                    out.minTurns = std::min(out.minTurns, t);
                });
        }
    }

    // One cell for every state by hashing; with `Record`, also the cell's edges into `rec`, where
    // the tables allow (returns whether it did).
    template <bool Record>
    bool Step(const Cell& x, Outcome<C>& out, CellEdges* rec) {
        if constexpr (Record) {
            if (!CanRecord()) {
                Step<false>(x, out, nullptr);
                return false;
            }
        }
        const size_t states = cur_.Size();
        const int threads = threads_;
        bool over = false;
        if (states < kParallelStates || cur_.shards.size() == 1) {
            next_.Clear();
            for (auto& shard : next_.shards) shard.Reserve(states / next_.shards.size());
            if (next_.shards.size() == 1 && states < kSmallStates) {
                // A small table stays in the cache: fetching ahead in batches only costs.
                auto& table = next_.shards[0];
                for (const auto& shard : cur_.shards)
                    StepShard(shard, x, out, over, 0,
                              [&](uint64_t key, int t, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t) {
                                  table.Add(key, t, n0, m0, f, over);
                              });
            } else if (next_.shards.size() == 1) {
                auto& table = next_.shards[0];
                Entry<C> batch[StateTable<C>::kBatch];
                size_t pending = 0;
                for (const auto& shard : cur_.shards)
                    StepShard(shard, x, out, over, 0,
                              [&](uint64_t key, int t, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t) {
                                  // Field by field: a whole temporary copied in stalls on store forwarding.
                                  Entry<C>& e = batch[pending++];
                                  e.key = key;
                                  e.count = n0;
                                  e.atMin = m0;
                                  e.turns = static_cast<uint16_t>(t);
                                  e.first = f;
                                  if (pending == StateTable<C>::kBatch) {
                                      table.AddBatch(batch, pending, over);
                                      pending = 0;
                                  }
                              });
                table.AddBatch(batch, pending, over);
            } else {
                for (const auto& shard : cur_.shards)
                    StepShard(shard, x, out, over, 0,
                              [&](uint64_t key, int t, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t) {
                                  next_.Add(key, t, n0, m0, f, over);
                              });
            }
        } else {
            const size_t shards = cur_.shards.size();
            buffers_.resize(threads);
            for (auto& b : buffers_) b.resize(shards);
            std::vector<Outcome<C>> outs(threads);
            std::vector<char> overs(threads, 0);
            OnWorkers([&](int t) {
                Bin* bins = buffers_[t].data();
                for (size_t s = 0; s < shards; ++s) {
                    bins[s].size = 0;
                    if constexpr (Record)
                        if (bins[s].from.size() < bins[s].items.size()) bins[s].from.resize(bins[s].items.size());
                }
                bool o = false;
                for (size_t s = t; s < shards; s += threads)
                    StepShard(
                        cur_.shards[s], x, outs[t], o, static_cast<uint32_t>(s << localBits_),
                        [&](uint64_t key, int turns, const C& n0, const MinCount<C>& m0, uint16_t f, uint32_t from)
                            __attribute__((always_inline)) {
                                Bin& b = bins[next_.ShardOf(key)];
                                // Grown by hand: emplace_back would clear each entry before it is written.
                                if (b.size == b.items.size()) {
                                    b.items.resize(std::max<size_t>(256, 2 * b.size));
                                    if constexpr (Record) b.from.resize(b.items.size());
                                }
                                // The bins' ends are far apart: fetch ahead the line this bin writes next.
                                if (b.size + 8 < b.items.size()) __builtin_prefetch(&b.items[b.size + 8], 1);
                                if constexpr (Record) b.from[b.size] = from;
                                Entry<C>& e = b.items[b.size++];
                                e.key = key;
                                e.count = n0;
                                e.atMin = m0;
                                e.turns = static_cast<uint16_t>(turns);
                                e.first = f;
                            });
                overs[t] = o;
            });
            ctx_.Check(cur_.Bytes() + next_.Bytes() + BufferBytes() + stored_ + SteadyBytes());
            if constexpr (Record) {
                // A shard's edges go together, by destination: where each shard's start is known
                // from the bins before any is filled.
                rec->edgeStart.assign(shards + 1, 0);
                for (size_t s = 0; s < shards; ++s) {
                    size_t size = 0;
                    for (int u = 0; u < threads; ++u) size += buffers_[u][s].size;
                    rec->edgeStart[s + 1] = rec->edgeStart[s] + size;
                }
                rec->edges.assign(rec->edgeStart[shards] + kEdgePad, 0u);
                rec->sizes.assign(shards, 0u);
                scratch_.resize(threads);
            }
            OnWorkers([&](int t) {
                bool o = false;
                for (size_t s = t; s < shards; s += threads) {
                    size_t size = 0;
                    for (int u = 0; u < threads; ++u) size += buffers_[u][s].size;
                    // Cleared only now, so that its slots are still in the cache while it fills.
                    auto& table = next_.shards[s];
                    table.Clear();
                    table.Reserve(size / 2);
                    uint32_t* at = nullptr;
                    if constexpr (Record) {
                        scratch_[t].at.resize(size);
                        at = scratch_[t].at.data();
                    }
                    for (int u = 0; u < threads; ++u) {
                        const Bin& b = buffers_[u][s];
                        // A shard's table is in the cache: fetching its slots ahead costs more than it saves.
                        for (size_t k = 0; k < b.size; ++k) {
                            const Entry<C>& e = b.items[k];
                            const uint32_t place = table.Add(e.key, e.turns, e.count, e.atMin, e.first, o);
                            if constexpr (Record) *at++ = place;
                        }
                    }
                    if constexpr (Record) GroupEdges(s, table.Size(), threads, scratch_[t], *rec);
                }
                overs[t] |= o;
            });
            for (int t = 0; t < threads; ++t) {
                over |= overs[t] != 0;
                const Outcome<C>& o = outs[t];
                if (o.minTurns == kUnreachable) continue;
                AddTo(out.count, o.count, over);
                KeepFirst(o.minTurns, o.first, out.minTurns, out.first);
                if (o.minTurns < out.minTurns)
                    out.atMin = o.atMin;
                else if (o.minTurns == out.minTurns)
                    AddTo(out.atMin, o.atMin, over);
                out.minTurns = std::min(out.minTurns, o.minTurns);
            }
        }
        out.overflow |= over;
        std::swap(cur_, next_);
        return true;
    }

    // job(t) for every worker t of this programme.
    void OnWorkers(const std::function<void(int)>& job) {
        if (threads_ > 1)
            ctx_.workers->Run(job);
        else
            job(0);
    }

    size_t BufferBytes() const {
        size_t n = 0;
        for (const auto& t : buffers_)
            for (const auto& b : t) n += b.items.capacity() * sizeof(Entry<C>) + b.from.capacity() * 4;
        return n;
    }
    static size_t StoredBytes(const std::vector<Frozen>* store) {
        size_t n = 0;
        if (store)
            for (const auto& f : *store) n += f.Bytes();
        return n;
    }
    static void Keep(const Layer<C>& layer, Frozen& f) {
        f.keys.clear();
        f.turns.clear();
        f.keys.reserve(layer.Size());
        f.turns.reserve(layer.Size());
        for (const auto& shard : layer.shards)
            for (size_t i = 0; i < shard.Size(); ++i) {
                f.keys.push_back(shard.Key(i));
                f.turns.push_back(static_cast<uint16_t>(shard.Turns(i)));
            }
    }

    size_t SteadyBytes() const {
        size_t n = 0;
        for (const auto& g : graphs_) n += g.Bytes();
        for (const auto& t : scratch_) n += (t.at.capacity() + t.count.capacity()) * 4;
        return n;
    }
    size_t Running() const { return cur_.Bytes() + next_.Bytes() + BufferBytes() + stored_ + SteadyBytes(); }

    // Whether the next step can record its edges: it must deal its states out to shards, their
    // places must fit an edge, and the edges the memory limit.
    bool CanRecord() const {
        const size_t states = cur_.Size();
        if (states < kParallelStates || cur_.shards.size() < 2) return false;
        for (const auto& shard : cur_.shards)
            if (shard.Size() >= (size_t{1} << localBits_)) return false;
        const uint64_t extra = uint64_t{states} * 2 * 16;  // edges, their sources in the bins, and grouping
        return uint64_t{ctx_.held} + Running() + extra <= ctx_.options.maxMemory;
    }

    template <class Sig>
    Mode PlanLine(int i, Sig&& lineSig) {
        lineStart_[i] = cur_.Size();
        const size_t lineSteps = lineSteps_;
        lineSteps_ = 0;
        if (period_ > 0) {
            if (lineSig(i) == graphs_[(i - graphLine_) % period_].sig) {
                if (!unindexed_) {
                    for (auto& shard : cur_.shards) shard.Unindex();
                    for (auto& shard : next_.shards) shard.Unindex();
                    unindexed_ = true;
                }
                return kFollow;
            }
            LeaveSteady();
            return kHash;
        }
        if (!graphs_.empty()) {  // recording the next line of the cycle
            auto sig = lineSig(i);
            if (sig.empty()) {
                DropSteady();
                return kHash;
            }
            StartGraph(i - graphLine_, std::move(sig));
            return kRecord;
        }
        // Recording pays where at least twice as many lines as it records follow alike (with
        // fewer, on many threads, the new edges' memory costs more than following saves), and
        // where the line's states have settled: as many as one or two lines before, give or take
        // a few.
        if (cur_.shards.size() < 2 || cur_.Size() < kParallelStates) return kHash;
        for (int p = 1; p <= 2; ++p) {
            if (i - p < firstLine_) break;
            const size_t a = cur_.Size(), b = lineStart_[i - p];
            if ((a > b ? a - b : b - a) * 2048 > a) continue;
            auto sig = lineSig(i);
            if (sig.empty()) return kHash;
            const auto next = p == 1 ? sig : lineSig(i + 1);
            bool alike = !next.empty();
            for (int k = p; k < 3 * p && alike; ++k) alike = lineSig(i + k) == (k % p ? next : sig);
            if (!alike) continue;
            if (uint64_t{ctx_.held} + Running() + uint64_t(p) * lineSteps * 2 * 4 > ctx_.options.maxMemory)
                return kHash;
            planned_ = p;
            graphLine_ = i;
            graphs_.resize(p);
            StartGraph(0, std::move(sig));
            return kRecord;
        }
        return kHash;
    }
    void StartGraph(int k, std::vector<CellSig> sig) {
        LineGraph& g = graphs_[k];
        g.sig = std::move(sig);
        g.cells.assign(g_.w, CellEdges{});
        g.startKeys.clear();
        g.startKeys.reserve(cur_.Size());
        g.startAt.assign(1, 0);
        for (const auto& shard : cur_.shards) {
            for (size_t i = 0; i < shard.Size(); ++i) g.startKeys.push_back(shard.Key(i));
            g.startAt.push_back(g.startKeys.size());
        }
    }
    // The pairs (destination place, edge) of one shard's step, grouped by destination into the
    // shard's part of the cell's edges.
    void GroupEdges(size_t s, size_t places, int threads, Scratch& sc, CellEdges& rec) const {
        std::vector<uint32_t>& count = sc.count;
        count.assign(places + 1, 0u);
        const uint32_t* at = sc.at.data();
        const size_t pairs = rec.edgeStart[s + 1] - rec.edgeStart[s];
        for (size_t k = 0; k < pairs; ++k) ++count[at[k] + 1];
        for (size_t d = 0; d < places; ++d) count[d + 1] += count[d];
        uint32_t* edges = rec.edges.data() + rec.edgeStart[s];
        size_t k = 0;
        for (int u = 0; u < threads; ++u) {
            const Bin& b = buffers_[u][s];
            for (size_t q = 0; q < b.size; ++q) edges[count[at[k++]]++] = b.from[q];
        }
        for (size_t d = 0; d < places; ++d) edges[count[d] - 1] |= kLastEdge;
        rec.sizes[s] = static_cast<uint32_t>(places);
    }
    // At the end of a line: a recorded cycle that ends on the states it started from is kept,
    // its last edges renumbered to the start's order; a followed line writes its keys back.
    void EndSteadyLine(int i, Mode mode) {
        if (mode == kFollow) {
            const LineGraph& next = graphs_[(i - graphLine_ + 1) % period_];
            for (size_t s = 0; s < cur_.shards.size(); ++s)
                for (size_t k = next.startAt[s]; k < next.startAt[s + 1]; ++k)
                    cur_.shards[s].SetKey(k - next.startAt[s], next.startKeys[k]);
        } else if (mode == kRecord && i - graphLine_ + 1 == planned_) {
            if (Close()) {
                period_ = planned_;
                // What only recording needs.
                scratch_ = {};
                for (auto& t : buffers_)
                    for (auto& b : t) b.from = {};
            } else {
                DropSteady();
            }
        }
    }
    bool Close() {
        const LineGraph& g0 = graphs_[0];
        const size_t shards = cur_.shards.size();
        std::vector<std::vector<uint32_t>> orders(shards);
        for (size_t s = 0; s < shards; ++s) {
            const auto& table = cur_.shards[s];
            const size_t n = g0.startAt[s + 1] - g0.startAt[s];
            if (table.Size() != n) return false;
            auto& order = orders[s];
            order.resize(n);
            for (size_t k = 0; k < n; ++k) {
                const int64_t at = table.Find(g0.startKeys[g0.startAt[s] + k]);
                if (at < 0) return false;
                order[k] = static_cast<uint32_t>(at);
            }
        }
        CellEdges& last = graphs_[planned_ - 1].cells[g_.w - 1];
        std::vector<size_t> groups;
        std::vector<uint32_t> sorted;
        for (size_t s = 0; s < shards; ++s) {
            const auto& order = orders[s];
            uint32_t* edges = last.edges.data() + last.edgeStart[s];
            groups.assign(1, 0);
            for (size_t k = 0, n = last.edgeStart[s + 1] - last.edgeStart[s]; k < n; ++k)
                if (edges[k] & kLastEdge) groups.push_back(k + 1);
            sorted.clear();
            for (uint32_t from : order) sorted.insert(sorted.end(), edges + groups[from], edges + groups[from + 1]);
            std::copy(sorted.begin(), sorted.end(), edges);
            cur_.shards[s].Reorder(order);
        }
        return true;
    }
    void DropSteady() {
        graphs_.clear();
        graphs_.shrink_to_fit();
        scratch_.clear();
        for (auto& t : buffers_)
            for (auto& b : t) b.from = {};
        period_ = planned_ = 0;
        graphLine_ = -1;
    }
    void LeaveSteady() {
        if (unindexed_) {
            for (auto& shard : cur_.shards) shard.Reindex();
            for (auto& shard : next_.shards) shard.Forget();
            unindexed_ = false;
        }
        DropSteady();
    }
    // One cell of a followed line: each new state from the states its edges come from.
    void Follow(const Cell& x, const CellEdges& ce, bool& over) {
        const size_t shards = cur_.shards.size();
        sources_.resize(shards);
        for (size_t s = 0; s < shards; ++s) sources_[s] = cur_.shards[s].Data();
        std::vector<char> overs(threads_, 0);
        OnWorkers([&](int t) {
            bool o = false;
            for (size_t s = t; s < shards; s += threads_) FollowShard(x, ce, s, o);
            overs[t] = o;
        });
        for (char o : overs) over |= o != 0;
        std::swap(cur_, next_);
    }
    void FollowShard(const Cell& x, const CellEdges& ce, size_t s, bool& over) {
        const size_t n = ce.sizes[s];
        Entry<C>* to = next_.shards[s].Overwrite(n);
        const uint32_t* e = ce.edges.data() + ce.edgeStart[s];
        const Entry<C>* const* from = sources_.data();
        const int bits = localBits_;
        const uint32_t local = (1u << bits) - 1;
        auto source = [&](uint32_t edge) -> const Entry<C>& {
            const uint32_t at = edge & ((1u << kSourceBits) - 1);
            return from[at >> bits][at & local];
        };
        const uint16_t real = x.real;
        for (size_t d = 0; d < n; ++d) {
            // The sources lie all over the tables: fetch ahead those of the edges coming next.
            __builtin_prefetch(&source(e[kEdgePad]));
            uint32_t edge = *e++;
            const Entry<C>* src = &source(edge);
            C count = src->count;
            MinCount<C> atMin = src->atMin;
            int turns = src->turns + ((edge & kAddsTurn) != 0);
            uint16_t first = edge & kPlacesEnd ? std::min(src->first, real) : src->first;
            while (!(edge & kLastEdge)) {
                __builtin_prefetch(&source(e[kEdgePad]));
                edge = *e++;
                src = &source(edge);
                AddTo(count, src->count, over);
                const int t = src->turns + ((edge & kAddsTurn) != 0);
                const uint16_t f = edge & kPlacesEnd ? std::min(src->first, real) : src->first;
                if (t < turns) {
                    atMin = src->atMin;
                    turns = t;
                    first = f;
                } else if (t == turns) {
                    AddTo(atMin, src->atMin, over);
                    first = std::min(first, f);
                }
            }
            Entry<C>& out = to[d];
            out.count = count;
            out.atMin = atMin;
            out.turns = static_cast<uint16_t>(turns);
            out.first = first;
        }
    }

    const Sweep& g_;
    Context& ctx_;
    int threads_ = 1;
    int localBits_ = kSourceBits;  // the bits of an edge's source place within its shard
    Layer<C> cur_, next_;
    size_t stored_ = 0;  // bytes of the run's stored tables
    std::vector<LineGraph> graphs_;
    std::vector<Scratch> scratch_;
    std::vector<const Entry<C>*> sources_;
    std::vector<size_t> lineStart_;  // states at the start of each line
    size_t lineSteps_ = 0;           // states stepped in the line so far
    int firstLine_ = 0;
    int graphLine_ = -1;      // the first recorded line
    int planned_ = 0;         // the lines of the cycle being recorded
    int period_ = 0;          // the lines of the recorded cycle; 0 until it is closed
    bool unindexed_ = false;  // the tables hold entries by place, without their slots
    // A worker's states for one shard of the next step: the first `size` of `items`.
    struct Bin {
        std::vector<Entry<C>> items;
        std::vector<uint32_t> from;  // while recording: the edge each item came along
        size_t size = 0;
    };
    std::vector<std::vector<Bin>> buffers_;  // [worker][shard]
    std::vector<int> balance_;               // scratch of Run
    // A traced run's states after each cell, and for each the place of the state it came from
    // among those after the cell before.
    struct Trail {
        std::vector<uint64_t> keys;
        std::vector<uint16_t> from;
    };
    std::vector<Trail> trail_;
    bool traceable_ = false;  // every step of the trail had few enough states to be numbered
    // Copies the states into the trail and numbers them there, so that the states the next cell
    // makes from them carry that number back in their first-end field.
    void Mark(Trail& t) {
        t.keys.clear();
        t.from.clear();
        // More states than the field can number: the trace is given up, and the trail kept small.
        if (!traceable_ || cur_.Size() >= kNoEnd) {
            traceable_ = false;
            return;
        }
        size_t at = 0;
        for (auto& shard : cur_.shards)
            for (size_t i = 0; i < shard.Size(); ++i, ++at) {
                t.keys.push_back(shard.Key(i));
                t.from.push_back(shard.At(i).first);
                shard.SetFirst(i, static_cast<uint16_t>(at));
            }
    }
};

void CheckFrontierBoard(const Board& board, const FrontierOptions& options) {
    if (board.width < 1 || board.height < 1) throw std::invalid_argument("board needs at least one cell");
    if (!board.walls.empty() && board.walls.size() != static_cast<size_t>(board.Cells()))
        throw std::invalid_argument("walls must hold one entry per cell");
    if (std::min(board.width, board.height) > kFrontierMaxWidth)
        throw std::invalid_argument("the frontier programme takes boards at most " + std::to_string(kFrontierMaxWidth) +
                                    " cells across");
    if (options.countSweep > 3) throw std::invalid_argument("sweeps are numbered 0 to 3");
    if (options.countSweep >= 0 && (options.countSweep >= 2 ? board.height : board.width) > kFrontierMaxWidth)
        throw std::invalid_argument("that sweep's frontier is wider than " + std::to_string(kFrontierMaxWidth));
}

int OrientOf(const Board& b, int from, int to) { return (from / b.width == to / b.width) ? kHorizontal : kVertical; }

// Whether two frontiers seen from both sides of one line (in the same plug order, the same plugs
// taken) close into a single path through every plug.
bool Joins(uint64_t top, uint64_t bottom, int w) {
    if (Singles(top) + Singles(bottom) != 2) return false;
    std::array<int, 32> pt, pb;  // partner plug, -1 for a single
    auto partners = [&](uint64_t code, std::array<int, 32>& p) {
        std::array<int, 32> stack;
        int depth = 0;
        for (int q = 0; q < w; ++q) {
            uint64_t v = Plug(code, q);
            if (v == kOpen)
                stack[depth++] = q;
            else if (v == kClose) {
                int o = stack[--depth];
                p[o] = q;
                p[q] = o;
            } else if (v == kSingle)
                p[q] = -1;
        }
    };
    partners(top, pt);
    partners(bottom, pb);
    const int taken = std::popcount(Occupied(top));
    int p = -1;
    bool viaBottom = true;
    for (int q = 0; q < w && p < 0; ++q)
        if (Plug(top, q) == kSingle) p = q;
    if (p < 0) {
        viaBottom = false;
        for (int q = 0; q < w && p < 0; ++q)
            if (Plug(bottom, q) == kSingle) p = q;
    }
    int visited = 1;
    for (;;) {
        int q = viaBottom ? pb[p] : pt[p];
        if (q < 0) break;
        p = q;
        ++visited;
        viaBottom = !viaBottom;
    }
    return visited == taken;
}

// Finds the first covering path in the search order whose turns equal a known fewest number,
// asking at every step whether a choice can still be completed with that many.
//
// The count's sweep and its opposite see the same line boundaries from both sides. For a head in
// line L a question takes the states on either side of that line with the prefix's cells taken
// out (those before L from one sweep, those after L from the other), runs line L from the smaller
// side with the head as a path end, and joins what comes out with the other side. The sides are
// kept: every question of one step takes out the same cells, and the taken cells only grow, so a
// side stays good until the path enters it; a run over the lines between brings it up to date.
class PathWalk {
public:
    PathWalk(const Board& board, Context& ctx) : b_(board), n_(board.Cells()), ctx_(ctx), around_(n_) {
        empty_.keys = {0};
        empty_.turns = {0};
        for (int v = 0; v < n_; ++v)
            for (int side = 0; side < 4; ++side) around_[v][side] = b_.Neighbor(v, side);
        for (int kind = 0; kind < 4; ++kind) {
            lines_[kind].resize(n_);
            for (int v = 0; v < n_; ++v) {
                const int r = v / b_.width, c = v % b_.width;
                lines_[kind][v] = kind == 0 ? r : kind == 1 ? b_.height - 1 - r : kind == 2 ? c : b_.width - 1 - c;
            }
        }
    }
    ~PathWalk() { ctx_.held -= HeldBytes(); }

    void SetTarget(int target) { target_ = target; }

    // Takes the tables a plain run of sweep `kind` stored at every boundary, keeping what can serve
    // the target.
    void Adopt(int kind, std::vector<Frozen> tables) {
        for (auto& t : tables) {
            size_t k = 0;
            for (size_t i = 0; i < t.keys.size(); ++i)
                if (t.turns[i] <= target_) {
                    t.keys[k] = t.keys[i];
                    t.turns[k++] = t.turns[i];
                }
            t.keys.resize(k);
            t.turns.resize(k);
            t.keys.shrink_to_fit();
            t.turns.shrink_to_fit();
        }
        ctx_.held -= HeldBytes();
        tables_[kind] = std::move(tables);
        ctx_.held += HeldBytes();
    }

    // Whether the path `prefix` (with `prefixTurns` turns at its inner cells) can be completed into
    // a covering path with at most target turns.
    bool Feasible(const std::vector<int>& prefix, int prefixTurns) {
        const int limit = target_ - prefixTurns;
        if (limit < 0) return false;
        if (static_cast<int>(prefix.size()) == n_) return true;
        // Scratch kept between questions: they are many and small.
        std::vector<uint8_t>& taken = taken_;
        taken.assign(n_, 0);
        for (size_t k = 0; k + 1 < prefix.size(); ++k) taken[prefix[k]] = 1;
        // The head turns the path unless the way straight on is free.
        int headTurn = 0;
        if (prefix.size() >= 2) {
            const int prev = prefix[prefix.size() - 2], head = prefix.back();
            for (int side = 0; side < 4; ++side)
                if (around_[prev][side] == head) {
                    const int on = around_[head][side];
                    headTurn = on < 0 || taken[on];
                }
        }
        if (!MayCover(taken, prefix.back(), limit - headTurn)) return false;
        const int head = prefix.back();
        const int near = CountKind(), far = Opposite(near);
        const int h = SweepOf(near).h;
        const int line = LineOf(head, near);
        // The sides serve every choice of this step and the steps after: they may spend what the
        // prefix without its head leaves.
        const size_t k = prefix.size();
        const bool turnAtTail =
            k >= 3 && OrientOf(b_, prefix[k - 3], prefix[k - 2]) != OrientOf(b_, prefix[k - 2], head);
        const int sideLimit = limit + turnAtTail;
        CountBefore(prefix, near, h);
        CountBefore(prefix, far, h);
        Frozen& before = Side(near, line, prefix, sideLimit);
        Frozen* after = line + 1 < h ? &Side(far, h - 1 - line, prefix, sideLimit) : nullptr;
        int kind = near, runLine = line;
        Frozen* from = &before;
        Frozen* other = after;
        if (after && after->keys.size() < before.keys.size()) {
            kind = far;
            runLine = h - 1 - line;
            std::swap(from, other);
        }
        const Sweep& g = SweepOf(kind);
        Constraints& c = asked_;
        Block(c, g, prefix);
        c.endCell = g.virt[head];
        c.kind[c.endCell] = kEnd;
        c.endOrient = kNone;
        if (prefix.size() >= 2) {
            int o = OrientOf(b_, prefix[prefix.size() - 2], head);
            if (g.transposed) o = o == kVertical ? kHorizontal : kVertical;
            c.endOrient = o;
        }
        c.maxTurns = limit;
        Programme<None>& p = Asker(kind, from->keys.size() > kParallelStates);
        typename Programme<None>::Job job;
        job.c = &c;
        job.firstLine = runLine;
        job.start = runLine > 0 ? from : nullptr;
        job.stopLine = other ? runLine + 1 : -1;
        job.trace = true;
        // States that no state beyond the line can meet are dropped while the line is laid.
        if (other && g.w <= Fewest::kMaxPlugs) job.leading = &other->Leading(g.w);
        const Outcome<None> o = p.Run(job);
        hint_.clear();
        if (o.minTurns <= limit) return true;
        if (!other) return false;

        if (ctx_.stats) ++ctx_.stats->joins;
        other->Sort();
        for (const auto& shard : p.States().shards)
            for (size_t i = 0; i < shard.Size(); ++i) {
                const int tf = shard.Turns(i);
                if (tf > limit) continue;
                const uint64_t seen = Mirror(shard.Key(i), g.w);
                auto [lo, hi] = other->Range(Occupied(seen));
                for (size_t j = lo; j < hi && other->turns[j] + tf <= limit; ++j)
                    if (Joins(seen, other->keys[j], g.w)) {
                        Hint(g, runLine, p.TraceBack(shard.Key(i)), head);
                        return true;
                    }
            }
        return false;
    }

    // The first cell, row by row, at which a covering path with target turns ends, or -1, asked
    // cell by cell: for boards too large for the count to name its first end.
    int FirstStart() {
        for (int s = 0; s < n_; ++s)
            if (Feasible({s}, 0)) return s;
        return -1;
    }

    // The first covering path from `start` with target turns; `start` must admit one.
    std::vector<int> From(int start) {
        static constexpr int kOrder[4] = {0, 2, 3, 1};  // above, below, left, right
        std::vector<int> path{start};
        std::vector<uint8_t> onPath(n_, 0);
        onPath[start] = 1;
        int turns = 0;
        std::deque<int> moves;
        while (static_cast<int>(path.size()) < n_) {
            int head = path.back();
            std::array<int, 4> choice{};
            int count = 0;
            for (int side : kOrder) {
                int nb = b_.Neighbor(head, side);
                if (nb >= 0 && !onPath[nb]) choice[count++] = nb;
            }
            // A completion found by an earlier question leads on: its next cell needs no question.
            const int hinted = moves.empty() ? -1 : moves.front();
            int chosen = -1;
            bool asked = false;  // chosen by a question, whose completion leads on from here
            for (int k = 0; k < count && chosen < 0; ++k) {
                int nb = choice[k];
                int t =
                    turns + (path.size() >= 2 && OrientOf(b_, path[path.size() - 2], head) != OrientOf(b_, head, nb));
                path.push_back(nb);
                // The prefix is known to complete, so the last choice standing needs no question.
                if (nb == hinted || k == count - 1) {
                    chosen = nb;
                    turns = t;
                } else if (Feasible(path, t)) {
                    chosen = nb;
                    turns = t;
                    asked = true;
                } else {
                    path.pop_back();
                }
            }
            if (chosen < 0) return {};  // not reached when `start` admits a path
            if (asked)
                moves.assign(hint_.begin(), hint_.end());
            else if (chosen == hinted)
                moves.pop_front();
            else
                moves.clear();
            onPath[chosen] = 1;
        }
        return path;
    }

private:
    // The sweep the count runs (rows from the bottom or columns from the right, along the
    // shorter side).
    int CountKind() const { return CountSweep(b_, ctx_.options); }
    // The states of one sweep at one line boundary with the prefix's cells before that line taken
    // out, pruned to a turn limit.
    struct Cached {
        int cells = 0;  // how many
        int limit = 0;
        Frozen states;
    };

    // The prefix's cells, its head left out, taken out of the board.
    void Block(Constraints& c, const Sweep& g, const std::vector<int>& prefix) const {
        c.kind.assign(n_, kNormal);
        for (size_t k = 0; k + 1 < prefix.size(); ++k) c.kind[g.virt[prefix[k]]] = kBlocked;
    }

    // The states of sweep `kind` at boundary `line` with the prefix's cells before it taken out and
    // at most `limit` turns: kept ones, or made from the nearest kept ones before.
    Frozen& Side(int kind, int line, const std::vector<int>& prefix, int limit) {
        if (line == 0) return empty_;
        int first = 0;
        Frozen* start = nullptr;
        // The walk only ever adds cells to the prefix, so kept states whose lines held as many of
        // its cells as the prefix holds now saw the same cells.
        const std::vector<int>& before = before_[kind];
        for (int at = line; at >= 1 && !start; --at) {
            auto it = cache_[kind].find(at);
            if (it != cache_[kind].end() && it->second.limit >= limit && it->second.cells == before[at]) {
                first = at;
                start = &it->second.states;
            } else if (!tables_[kind].empty() && before[at] == 0) {
                first = at;
                start = &tables_[kind][at];
            }
        }
        if (first == line) return *start;
        const Sweep& g = SweepOf(kind);
        Constraints& c = asked_;
        Block(c, g, prefix);
        c.endCell = n_;  // the head lies beyond: the cells before hold at most the other end
        c.endOrient = kNone;
        c.maxTurns = limit;
        Programme<None>& p = Asker(kind, start && start->keys.size() > kParallelStates);
        typename Programme<None>::Job job;
        job.c = &c;
        job.firstLine = first;
        job.start = start;
        job.stopLine = line;
        std::vector<Frozen>& captured = captured_;
        for (auto& f : captured) {
            f.keys.clear();
            f.turns.clear();
        }
        job.capture = &captured;
        job.captureTo = line;
        p.Run(job);
        Remember(kind, captured, first, line, limit);
        return cache_[kind][line].states;
    }

    // The moves from the head of the completion a question found, as far as the traced line shows
    // them: along the head's line and the move out of it. `codes` are the states before each cell
    // of the line and after its last (empty: nothing known).
    void Hint(const Sweep& g, int line, const std::vector<uint64_t>& codes, int head) {
        hint_.clear();
        const int w = g.w;
        if (codes.size() != size_t(w) + 1) return;
        enum { kLeft = 1, kUp = 2, kDown = 4, kRight = 8 };
        auto edges = [&](int j) {
            const uint64_t before = j == 0 ? codes[0] << 2 : codes[j], after = codes[j + 1];
            return (Plug(before, j) ? kLeft : 0) | (Plug(before, j + 1) ? kUp : 0) | (Plug(after, j) ? kDown : 0) |
                   (Plug(after, j + 1) ? kRight : 0);
        };
        int j = g.virt[head] - line * w, from = 0;
        for (int steps = 0; steps <= w; ++steps) {
            const int e = edges(j) & ~from;
            if (std::popcount(unsigned(e)) != 1) return;  // the path ends here
            if (e == kLeft || e == kRight) {
                j += e == kLeft ? -1 : 1;
                from = e == kLeft ? kRight : kLeft;
                hint_.push_back(g.real[line * w + j]);
                continue;
            }
            const int next = e == kUp ? line - 1 : line + 1;
            if (next >= 0 && next < g.h) hint_.push_back(g.real[next * w + j]);
            return;
        }
    }

    // How many of the prefix's cells, its head left out, lie before each line of sweep `kind`.
    void CountBefore(const std::vector<int>& prefix, int kind, int h) {
        std::vector<int>& before = before_[kind];
        before.assign(h + 1, 0);
        for (size_t k = 0; k + 1 < prefix.size(); ++k)
            if (int line = LineOf(prefix[k], kind); line + 1 <= h) ++before[line + 1];
        for (int line = 1; line <= h; ++line) before[line] += before[line - 1];
    }
    // Takes the states a run captured at the lines after `first` up to `upto`.
    void Remember(int kind, std::vector<Frozen>& captured, int first, int upto, int limit) {
        const int end = std::min(upto, static_cast<int>(captured.size()) - 1);
        for (int line = first + 1; line <= end; ++line) {
            Cached entry;
            entry.cells = before_[kind][line];
            entry.limit = limit;
            entry.states = std::move(captured[line]);
            auto& slot = cache_[kind][line];
            ctx_.held -= slot.states.Bytes();
            slot = std::move(entry);
            ctx_.held += slot.states.Bytes();
        }
    }

    // Questions are many and mostly small: each sweep keeps one programme and its tables.
    Programme<None>& Asker(int kind, bool big) {
        auto& slot = asking_[kind][big];
        if (!slot) slot = std::make_unique<Programme<None>>(SweepOf(kind), ctx_, big);
        return *slot;
    }

    static int Opposite(int kind) { return kind ^ 1; }
    int LineOf(int cell, int kind) const { return lines_[kind][cell]; }

    // Quick tests that the cells left can be covered from the head within `limit` turns: they hang
    // together, at most one of them besides the head is a dead end (which must be the path's far
    // end), the corners they force are few enough, and their colours alternate along a path that
    // starts at the head.
    bool MayCover(const std::vector<uint8_t>& taken, int head, int limit) {
        std::vector<uint8_t>& seen = seen_;
        seen.assign(n_, 0);
        std::vector<int>& stack = stack_;
        stack.assign(1, head);
        seen[head] = 1;
        int reached = 1, free = 0, deadEnds = 0, colour = 0, corners = 0;
        for (int v = 0; v < n_; ++v) free += !taken[v];
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            colour += (lines_[0][v] + lines_[2][v]) & 1 ? 1 : -1;
            int degree = 0, sides = 0;
            for (int side = 0; side < 4; ++side) {
                const int nb = around_[v][side];
                if (nb < 0 || taken[nb]) continue;
                ++degree;
                sides |= 1 << side;
                if (!seen[nb]) {
                    seen[nb] = 1;
                    ++reached;
                    stack.push_back(nb);
                }
            }
            if (v != head && degree <= 1 && ++deadEnds > 1) return false;
            // A cell with two ways out at a right angle turns the path, unless the path ends there.
            if (v != head && degree == 2 && sides != 0b0101 && sides != 0b1010) ++corners;
        }
        if (reached != free) return false;
        if (corners - (deadEnds == 0) > limit) return false;
        const int headColour = (lines_[0][head] + lines_[2][head]) & 1 ? 1 : -1;
        return colour == 0 || colour == headColour;
    }

    const Sweep& SweepOf(int kind) {
        if (sweeps_[kind].real.empty()) sweeps_[kind] = MakeSweep(b_, kind);
        return sweeps_[kind];
    }
    size_t HeldBytes() const {
        size_t bytes = 0;
        for (const auto& list : tables_)
            for (const auto& s : list) bytes += s.Bytes();
        for (const auto& m : cache_)
            for (const auto& [line, entry] : m) bytes += entry.states.Bytes();
        return bytes;
    }

    const Board& b_;
    int n_;
    Context& ctx_;
    int target_ = 0;
    std::array<Sweep, 4> sweeps_;
    std::array<std::vector<Frozen>, 4> tables_;
    std::array<std::map<int, Cached>, 4> cache_;
    Frozen empty_;  // the frontier before the first line
    std::array<std::array<std::unique_ptr<Programme<None>>, 2>, 4> asking_;
    std::array<std::vector<int>, 4> lines_;   // per sweep, each cell's line
    std::vector<std::array<int, 4>> around_;  // each cell's neighbours, -1 where a wall or the edge is
    std::array<std::vector<int>, 4> before_;  // per sweep: the prefix's cells before each line
    std::vector<uint8_t> taken_, seen_;
    std::vector<int> stack_;
    Constraints asked_;
    std::vector<Frozen> captured_;
    std::vector<int> hint_;  // the moves on from the last question's head, as far as known
};

struct Counted {
    Count count;  // undirected; with an end cell: the paths that end there
    Count atMin;
    int minTurns = kUnreachable;
    int first = -1;  // the first cell at which a path with the fewest turns ends; -1: not known
};

template <class C>
bool TryCount(const Sweep& g, const Constraints& c, Context& ctx, std::vector<Frozen>* store, Counted& out) {
    Programme<C> p(g, ctx);
    typename Programme<C>::Job job;
    job.c = &c;
    job.store = store;
    Outcome<C> o = p.Run(job);
    // Turns and first ends do not overflow: they hold even when the counts did not fit.
    out.minTurns = o.minTurns;
    out.first = o.first == kNoEnd ? -1 : o.first;
    if (o.overflow) return false;
    out.count = ToCount(o.count);
    out.atMin = ToCount(o.atMin);
    return true;
}

// Counts the covering paths, first in 128 bits and, should that overflow, again in wider counts.
// Hands the states stored on a plain run to `walk`.
Counted CountPaths(const Board& board, int endCell, Context& ctx, PathWalk& walk) {
    Sweep g = MakeSweep(board, CountSweep(board, ctx.options));
    Constraints c;
    if (endCell >= 0) {
        c.kind.assign(board.Cells(), kNormal);
        c.endCell = g.virt[endCell];
        c.kind[c.endCell] = kEnd;
    }
    std::vector<Frozen> tables;
    Counted out;
    bool done = TryCount<Narrow>(g, c, ctx, endCell < 0 ? &tables : nullptr, out);
    if (endCell < 0) {
        walk.SetTarget(out.minTurns == kUnreachable ? 0 : out.minTurns);
        walk.Adopt(g.kind, std::move(tables));
    }
    tables.clear();
    if (!done) done = TryCount<Wide<4>>(g, c, ctx, nullptr, out);
    if (!done) done = TryCount<Wide<8>>(g, c, ctx, nullptr, out);
    if (!done) done = TryCount<Wide<16>>(g, c, ctx, nullptr, out);
    if (!done) done = TryCount<Wide<32>>(g, c, ctx, nullptr, out);
    if (!done) done = TryCount<Wide<64>>(g, c, ctx, nullptr, out);
    if (!done) done = TryCount<Wide<256>>(g, c, ctx, nullptr, out);
    if (!done) throw std::overflow_error("the path count outgrows 16384 bits");
    return out;
}

Context MakeContext(const FrontierOptions& options, FrontierStats* stats) {
    Context ctx;
    ctx.options = options;
    ctx.stats = stats;
    int threads = options.threads;
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (threads > 1) ctx.workers = std::make_unique<Workers>(threads);
    return ctx;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

double EstimateFrontierBytes(int width, int height) {
    // What grows with the board whatever its walls: per cell the board, up to four sweeps, the
    // walk's questions and the kept path; per line the stored tables of up to four sweeps. The
    // state tables depend on the walls and are held to the limit while the solver runs.
    const double cells = double(width) * double(height);
    const double lines = std::max(width, height);
    return cells * 1024 + lines * 4 * 512;
}

Result SolveAllFrontier(const Board& board, FrontierStats* stats) {
    return SolveAllFrontier(board, FrontierOptions{}, stats);
}

Result SolveAllFrontier(const Board& board, const FrontierOptions& options, FrontierStats* stats) {
    CheckFrontierBoard(board, options);
    const auto began = std::chrono::steady_clock::now();
    Result r;
    if (board.Cells() == 1) {
        AddPaths(r, 1, 0, 1);
        r.minTurns = 0;
        r.keptPath = {0};
        return r;
    }
    Context ctx = MakeContext(options, stats);
    PathWalk walk(board, ctx);
    Counted all = CountPaths(board, -1, ctx, walk);
    if (!all.count.IsZero()) {
        AddPaths(r, all.count.Twice(), all.minTurns, all.atMin.Twice());
        r.minTurns = all.minTurns;
        const auto walkBegan = std::chrono::steady_clock::now();
        const int start = all.first >= 0 ? all.first : walk.FirstStart();
        if (start >= 0) r.keptPath = walk.From(start);
        if (stats) stats->walkSeconds += Seconds(walkBegan);
    }
    if (stats) stats->seconds += Seconds(began);
    return r;
}

void SearchFromFrontier(const Board& board, int startCell, Result& acc, FrontierStats* stats) {
    SearchFromFrontier(board, startCell, acc, FrontierOptions{}, stats);
}

void SearchFromFrontier(const Board& board, int startCell, Result& acc, const FrontierOptions& options,
                        FrontierStats* stats) {
    CheckFrontierBoard(board, options);
    if (startCell < 0 || startCell >= board.Cells()) throw std::out_of_range("start cell outside the board");
    const auto began = std::chrono::steady_clock::now();
    if (board.Cells() == 1) {
        AddPaths(acc, 1, 0, 1);
        if (0 < acc.minTurns) {
            acc.minTurns = 0;
            acc.keptPath = {0};
        }
        return;
    }
    Context ctx = MakeContext(options, stats);
    PathWalk walk(board, ctx);
    Counted from = CountPaths(board, startCell, ctx, walk);
    AddPaths(acc, from.count, from.minTurns, from.atMin);
    if (!from.count.IsZero() && from.minTurns < acc.minTurns) {
        acc.minTurns = from.minTurns;
        const auto walkBegan = std::chrono::steady_clock::now();
        walk.SetTarget(from.minTurns);
        acc.keptPath = walk.From(startCell);
        if (stats) stats->walkSeconds += Seconds(walkBegan);
    }
    if (stats) stats->seconds += Seconds(began);
}

}  // namespace solver
