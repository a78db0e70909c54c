/*
 * Path counts of unbounded size, held as 64-bit words, lowest first, with no zero word on top, so
 * zero is the empty vector. Arithmetic and decimal text go word by word through 128-bit
 * intermediates. AddPaths folds one search's figures into a running Result, as a clamped 64-bit
 * count beside the exact one.
 */
#include <algorithm>

#include "puzzle/solver.h"

namespace solver {

using u128 = unsigned __int128;

Count Count::FromWords(std::vector<uint64_t> words) {
    while (!words.empty() && words.back() == 0) words.pop_back();
    Count c;
    c.words_ = std::move(words);
    return c;
}

Count& Count::operator+=(const Count& other) {
    if (other.words_.size() > words_.size()) words_.resize(other.words_.size(), 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < words_.size(); ++i) {
        u128 s = u128{words_[i]} + (i < other.words_.size() ? other.words_[i] : 0) + carry;
        words_[i] = static_cast<uint64_t>(s);
        carry = static_cast<uint64_t>(s >> 64);
        if (!carry && i >= other.words_.size()) break;
    }
    if (carry) words_.push_back(carry);
    return *this;
}

Count Count::Twice() const {
    Count c = *this;
    c += *this;
    return c;
}

Count Count::Half() const {
    std::vector<uint64_t> out(words_.size());
    uint64_t high = 0;
    for (size_t i = words_.size(); i-- > 0;) {
        // The bit dropped by the word above comes in on top: {0, 1}, which is 2^64, becomes {2^63,
        // 0}, then trimmed to {2^63}.
        out[i] = (words_[i] >> 1) | (high << 63);
        high = words_[i] & 1;
    }
    return FromWords(std::move(out));
}

uint64_t Count::Saturated64() const {
    if (words_.empty()) return 0;
    return words_.size() == 1 ? words_[0] : UINT64_MAX;
}

std::string Count::ToString() const {
    if (words_.empty()) return "0";
    // Divide by 10^19 (the largest power of ten in 64 bits) until nothing is left.
    constexpr uint64_t kChunk = 10000000000000000000ull;
    std::vector<uint64_t> n = words_;
    std::vector<uint64_t> chunks;
    while (!n.empty()) {
        u128 rem = 0;
        for (size_t i = n.size(); i-- > 0;) {
            // rem stays below kChunk, so the quotient fits in one word.
            u128 cur = (rem << 64) | n[i];
            n[i] = static_cast<uint64_t>(cur / kChunk);
            rem = cur % kChunk;
        }
        chunks.push_back(static_cast<uint64_t>(rem));
        while (!n.empty() && n.back() == 0) n.pop_back();
    }
    std::string s = std::to_string(chunks.back());
    for (size_t i = chunks.size() - 1; i-- > 0;) {
        std::string part = std::to_string(chunks[i]);
        // Lower chunks need their leading zeros back: 10^19 + 5 splits into 1 and 5, and the 5 is
        // padded to 19 digits.
        s += std::string(19 - part.size(), '0') + part;
    }
    return s;
}

void AddPaths(Result& acc, const Count& count, int minTurns, const Count& atMin) {
    const uint64_t add = count.Saturated64();
    const uint64_t sum = acc.directedCount + add;
    // An unsigned sum that wrapped is smaller than its addend; once at UINT64_MAX, adding more
    // wraps again, so the count stays there.
    if (!count.FitsIn64() || sum < acc.directedCount) {
        acc.saturated = true;
        acc.directedCount = UINT64_MAX;
    } else {
        acc.directedCount = sum;
    }
    acc.exactCount += count;
    if (count.IsZero()) return;
    // acc.minTurns is only read here: it must still hold the old minimum, and the caller lowers it
    // afterwards, as Enumerator::Run does.
    if (minTurns < acc.minTurns)
        acc.fewestTurnsCount = atMin;
    else if (minTurns == acc.minTurns)
        acc.fewestTurnsCount += atMin;
}

}  // namespace solver
