#pragma once
// A small random source whose output is fixed by its seed alone: boards made from a seed must be
// the same on every platform and build, which the standard library's distributions do not promise.
// Integer arithmetic only: splitmix64 to spread the seed, xoshiro256** for the stream.
#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

// One step of splitmix64: advances state and gives the next output. Also a good 64-bit mixer.
inline uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

class Rng {
public:
    explicit Rng(uint64_t seed) {
        uint64_t s = seed;
        for (auto& word : state_) word = SplitMix64(s);
    }

    uint64_t Next() {
        const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, bound), bound >= 1. Rejection keeps it exactly uniform.
    uint64_t Below(uint64_t bound) {
        const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;  // a multiple of bound
        uint64_t r;
        do r = Next();
        while (r >= limit);
        return r % bound;
    }

    // Fisher-Yates written out: std::shuffle's order differs between library implementations.
    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[size_t(Below(i))]);
    }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t state_[4];
};

}  // namespace tools
