#pragma once
// The frontier programme's states and where they are kept: the plug codes of a frontier and their
// bracket matching, the counts a state carries (narrow first, wide on overflow), the hashed state
// tables a step fills (split into shards for the workers), and the frozen tables stored at line
// boundaries for the kept-path walk. Shared by the frontier's files only.
//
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
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "puzzle/solver.h"

namespace solver::frontier {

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
inline constexpr ByteBrackets kBrackets;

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
    // The same from the states [from, to) of `f` only.
    Fewest(const Frozen& f, int w, int plugs, size_t from, size_t to);
    // Takes the fewer turns of this and `other` (made for the same plugs) for each set of plugs.
    void Take(const Fewest& other) {
        for (size_t x = 0; x < dense_.size(); ++x) dense_[x] = std::min(dense_[x], other.dense_[x]);
    }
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

// The tables' large arrays take their memory straight from the system and give it back when
// freed. Given back to the heap instead, it would stay resident and be reused only in part: the
// tables change size from step to step and from one count width to the next.
void* TakePages(size_t bytes);
void GivePages(void* p, size_t bytes);
template <class T>
struct Pages {
    using value_type = T;
    Pages() = default;
    template <class U>
    Pages(const Pages<U>&) {}
    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(TakePages(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) { GivePages(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Pages<U>&) const {
        return true;
    }
};
template <class T>
using BigVector = std::vector<T, Pages<T>>;

// A vector whose resize leaves new elements unset, for arrays that are written whole soon after:
// clearing them first would touch every page on one thread.
template <class T>
struct LeaveUnset : Pages<T> {
    template <class U>
    struct rebind {
        using other = LeaveUnset<U>;
    };
    LeaveUnset() = default;
    template <class U>
    LeaveUnset(const LeaveUnset<U>&) {}
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T>
using Unfilled = std::vector<T, LeaveUnset<T>>;

// Gives a vector's memory back (assigning {} would only clear it).
template <class V>
void Release(V& v) {
    V().swap(v);
}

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
// The first try counts in 64 bits, with 32 for the ways with the fewest turns (which are few),
// in a 24-byte entry: most boards' counts fit, and a big board's lines fit for their first half,
// where the tables are as large as they get. The next: 128 bits in two words (8-byte aligned, so
// that an entry takes 32 bytes).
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
inline void AddTo(uint64_t& a, const uint64_t& b, bool& over) { over |= __builtin_add_overflow(a, b, &a); }
template <class C>
struct AtMinOf {
    using type = C;
};
template <>
struct AtMinOf<uint64_t> {
    using type = uint32_t;
};
template <>
struct AtMinOf<Narrow> {
    using type = uint32_t;
};
// The step after 128 bits: 192 for the count (enough for open boards up to 17 x 17, whose
// counts stay below 2^160) and 64 for the ways with the fewest turns, in a 48-byte entry.
template <>
struct AtMinOf<Wide<3>> {
    using type = uint64_t;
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
    if constexpr (std::is_same_v<C, u128> || std::is_same_v<C, uint32_t> || std::is_same_v<C, uint64_t>)
        c = 1;
    else if constexpr (std::is_same_v<C, Narrow>)
        c.lo = 1;
    else if constexpr (requires { c.w[0]; })
        c.w[0] = 1;
    return c;
}
inline Count ToCount(const Narrow& v) { return Count::FromWords({v.lo, v.hi}); }
inline Count ToCount(uint32_t v) { return Count(v); }
inline Count ToCount(uint64_t v) { return Count(v); }
template <int N>
Count ToCount(const Wide<N>& v) {
    return Count::FromWords(std::vector<uint64_t>(v.w.begin(), v.w.end()));
}

// A count in a wider type, for a run that goes on in wider counts where a narrower one overflowed.
inline std::array<uint64_t, 2> WordsOf(const Narrow& v) { return {v.lo, v.hi}; }
inline std::array<uint64_t, 1> WordsOf(uint32_t v) { return {v}; }
inline std::array<uint64_t, 1> WordsOf(uint64_t v) { return {v}; }
template <int N>
const std::array<uint64_t, N>& WordsOf(const Wide<N>& v) {
    return v.w;
}
template <class To, class From>
To Widen(const From& v) {
    if constexpr (std::is_same_v<To, From>) {
        return v;
    } else if constexpr (std::is_same_v<To, uint64_t>) {
        const auto words = WordsOf(v);
        static_assert(words.size() == 1);
        return words[0];
    } else if constexpr (std::is_same_v<To, Narrow>) {
        const auto words = WordsOf(v);
        static_assert(words.size() == 1);
        return Narrow{words[0], 0};
    } else {
        const auto words = WordsOf(v);
        static_assert(words.size() <= std::tuple_size_v<decltype(To{}.w)>);
        To out{};
        std::copy(words.begin(), words.end(), out.w.begin());
        return out;
    }
}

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

static_assert(sizeof(Entry<uint64_t>) == 24);
static_assert(sizeof(Entry<Narrow>) == 32, "a counting state in half a cache line");
static_assert(sizeof(Entry<None>) == 16);

// States with their fewest turns and, when counting, their number of ways and the number of those
// with the fewest turns; stored densely (one entry per state, so that an update touches one
// place) and found through an open-addressed index of 4-byte slots.
template <class C>
class StateTable {
public:
    void Clear() {
        ClearSlots();
        entries_.clear();
    }
    // A step reads the table it steps from by place only. The table it fills takes that one's
    // slots, cleared, so that the two tables of a step hold one index between them.
    void TakeSlots(StateTable& from) {
        from.ClearSlots();
        Release(slots_);
        std::swap(slots_, from.slots_);
        shift_ = from.shift_;
        entries_.clear();
    }
    // Zeroes the slots. A table left large by an earlier run clears only the slots it uses,
    // latest first, so that every probe still runs over the slots of the entries placed before it.
    void ClearSlots() {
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

    // Lines that follow recorded edges fill the entries by place and need no slots; the keys are
    // written back and the slots rebuilt where hashing takes over again.
    void Unindex() { Release(slots_); }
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
    // Takes over another table's states in wider counts: the same keys at the same places, so
    // the slots are taken as they are. Frees `from` as it goes.
    template <class D>
    void WidenFrom(StateTable<D>&& from) {
        entries_.clear();
        entries_.shrink_to_fit();
        entries_.reserve(from.entries_.size());
        for (const auto& e : from.entries_)
            entries_.push_back(Entry<C>{e.key, Widen<C>(e.count), Widen<MinCount<C>>(e.atMin), e.turns, e.first});
        from.entries_ = {};
        slots_ = std::move(from.slots_);
        shift_ = from.shift_;
    }
    uint64_t Key(size_t i) const { return entries_[i].key; }
    int Turns(size_t i) const { return entries_[i].turns; }
    size_t Bytes() const { return entries_.capacity() * sizeof(Entry<C>) + slots_.capacity() * 4; }

private:
    template <class>
    friend class StateTable;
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
    BigVector<Entry<C>> entries_;
    BigVector<uint32_t> slots_;
};

// A step's states, split into shards by key so that workers can fill them side by side.
template <class C>
struct Layer {
    std::vector<StateTable<C>> shards;
    uint64_t shardCount = 1;
    int shardShift = 0;  // for a power of two, the shift that gives the same shard

    // Any number of shards, so that they can be dealt out evenly to any number of workers; a power
    // of two n takes the top log2(n) bits of the mixed key.
    void Init(size_t count) {
        shardCount = count;
        shardShift = count > 1 && std::has_single_bit(count) ? 64 - std::countr_zero(count) : 0;
        shards.assign(count, StateTable<C>{});
    }
    size_t ShardOf(uint64_t key) const {
        if (shardCount <= 1) return 0;
        const uint64_t m = MixShard(key);
        return shardShift ? static_cast<size_t>(m >> shardShift) : static_cast<size_t>((u128{m} * shardCount) >> 64);
    }
    void Clear() {
        for (auto& s : shards) s.Clear();
    }
    void TakeSlots(Layer& from) {
        for (size_t s = 0; s < shards.size(); ++s) shards[s].TakeSlots(from.shards[s]);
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
    // each(n, job) runs job(s) for every shard s below n, in any order or side by side.
    template <class D, class Each>
    void WidenFrom(Layer<D>&& from, Each&& each) {
        shardCount = from.shardCount;
        shardShift = from.shardShift;
        shards.resize(from.shards.size());
        each(shards.size(), [&](size_t s) { shards[s].WidenFrom(std::move(from.shards[s])); });
        from.shards = {};
    }
};

// A stored table's keys: 32 bits each while a frontier's plugs fit them (up to 15 cells), 64
// otherwise. The width is chosen when the keys are set.
class Keys {
public:
    Keys() = default;
    Keys(std::initializer_list<uint64_t> keys) : Keys() {
        Reset(keys.size(), std::any_of(keys.begin(), keys.end(), [](uint64_t k) { return k >> 32; }));
        size_t i = 0;
        for (uint64_t k : keys) Set(i++, k);
    }
    // n keys, unset; wide: some need more than 32 bits.
    void Reset(size_t n, bool wide) {
        wide_ = wide;
        if (wide) {
            Release(narrow_);
            wideKeys_.resize(n);
        } else {
            Release(wideKeys_);
            narrow_.resize(n);
        }
    }
    // For a frontier of w cells.
    static bool WideFor(int w) { return 2 * (w + 1) > 32; }
    bool Wide() const { return wide_; }
    size_t size() const { return wide_ ? wideKeys_.size() : narrow_.size(); }
    uint64_t operator[](size_t i) const { return wide_ ? wideKeys_[i] : narrow_[i]; }
    void Set(size_t i, uint64_t key) {
        if (wide_)
            wideKeys_[i] = key;
        else
            narrow_[i] = static_cast<uint32_t>(key);
    }
    // A key to assign to, so that a table's keys move about as plain numbers do.
    class Ref {
    public:
        Ref(Keys& keys, size_t i) : keys_(keys), i_(i) {}
        operator uint64_t() const { return std::as_const(keys_)[i_]; }
        Ref& operator=(uint64_t key) {
            keys_.Set(i_, key);
            return *this;
        }
        Ref& operator=(const Ref& other) { return *this = uint64_t(other); }

    private:
        Keys& keys_;
        size_t i_;
    };
    Ref operator[](size_t i) { return Ref(*this, i); }
    void resize(size_t n) { Reset(n, wide_); }
    void clear() { resize(0); }
    void shrink_to_fit() {
        narrow_.shrink_to_fit();
        wideKeys_.shrink_to_fit();
    }
    size_t Bytes() const { return narrow_.capacity() * 4 + wideKeys_.capacity() * 8; }
    void PrefetchForWrite(size_t i) const {
        if (wide_)
            __builtin_prefetch(wideKeys_.data() + i, 1);
        else
            __builtin_prefetch(narrow_.data() + i, 1);
    }
    // The keys as they are held, for writing them out and reading them back.
    void* Data() { return wide_ ? static_cast<void*>(wideKeys_.data()) : narrow_.data(); }
    size_t KeyBytes() const { return wide_ ? 8 : 4; }
    uint32_t* Narrow() { return narrow_.data(); }
    uint64_t* WideKeys() { return wideKeys_.data(); }

private:
    bool wide_ = true;
    Unfilled<uint32_t> narrow_;
    Unfilled<uint64_t> wideKeys_;
};

// A frozen table: the states at one line boundary of a sweep, with their fewest turns. Sorted on
// first use by which plugs are taken and then by turns, so that a join finds its candidates in one
// range, the most promising first.
struct Frozen {
    Keys keys;
    Unfilled<uint16_t> turns;
    bool sorted = false;
    std::vector<Fewest> leading;  // Fewest(*this, w, j + 1) for each place j of a line, once asked
    size_t Bytes() const { return keys.Bytes() + turns.capacity() * 2; }

    const std::vector<Fewest>& Leading(int w) {
        if (leading.empty()) Lead(Fewest(*this, w, w), w);
        return leading;
    }
    // The same from Fewest(*this, w, w) made elsewhere.
    void Lead(Fewest whole, int w) {
        leading.resize(w);
        leading[w - 1] = std::move(whole);
        for (int j = w - 2; j >= 0; --j) leading[j] = leading[j + 1].Shorter();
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
            Keys k2;
            k2.Reset(keys.size(), keys.Wide());
            Unfilled<uint16_t> t2(keys.size());
            std::vector<uint32_t> at(std::max<size_t>(maxTurns + 2, (size_t{1} << bits) + 1));
            auto pass = [&](auto bucketOf, size_t buckets, const Keys& kin, const Unfilled<uint16_t>& tin, Keys& kout,
                            Unfilled<uint16_t>& tout) {
                std::fill(at.begin(), at.begin() + buckets + 1, 0u);
                for (size_t i = 0; i < kin.size(); ++i) ++at[bucketOf(kin[i], tin[i]) + 1];
                for (size_t b = 0; b < buckets; ++b) at[b + 1] += at[b];
                for (size_t i = 0; i < kin.size(); ++i) {
                    uint32_t to = at[bucketOf(kin[i], tin[i])]++;
                    kout.Set(to, kin[i]);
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
            keys.Set(i, tmp[i].second);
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
}  // namespace solver::frontier
