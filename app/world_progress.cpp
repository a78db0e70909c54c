#include "app/world_progress.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string_view>

#include "app/costanti.h"
#include "platform/core/log.h"
#include "platform/encrypted_settings.h"

namespace app {

std::string WorldProgress::SolvedKey(const std::string& key) { return key + "_SOLVED"; }

namespace {

// A text this long is not progress any world can have (a range per level of 10,000-level worlds
// is about 100 KB): it is left unread, not parsed.
constexpr std::size_t kMaxSolvedText = 256 * 1024;

bool WorldIndexKey(std::string_view key) {
    const std::size_t x = key.find('x');
    if (x == 0 || x == std::string_view::npos || x + 1 == key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (i != x && (key[i] < '0' || key[i] > '9')) return false;
    return true;
}

bool ParseInt(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 11) return false;
    std::size_t used = 0;
    try {
        out = std::stoll(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

}  // namespace

void WorldProgress::MergeStored(std::string_view key, const std::string& disk, std::string& mine) {
    if (key.size() > 7 && key.substr(key.size() - 7) == "_SOLVED") {
        Ranges a, b;
        if (!Parse(disk, a)) return;
        if (!Parse(mine, b)) b.clear();
        a.insert(a.end(), b.begin(), b.end());
        Normalise(a);
        mine = Format(a);
        return;
    }
    // Levels reached, daily streaks and bests, counts of boards solved: the higher.
    if (WorldIndexKey(key) || key.substr(0, 6) == "DAILY_" || key.substr(0, 15) == "ENDLESS_SOLVED_" ||
        key.substr(0, 15) == "ENDLESS_HELPED_") {
        long long a = 0, b = 0;
        if (ParseInt(disk, a) && (!ParseInt(mine, b) || a > b)) mine = disk;
    }
}

void WorldProgress::Normalise(Ranges& ranges) {
    std::sort(ranges.begin(), ranges.end());
    Ranges merged;
    for (const auto& r : ranges) {
        // Touching ranges join: [0,3] and [4,6] are [0,6].
        if (!merged.empty() && (merged.back().second == INT_MAX || r.first <= merged.back().second + 1))
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    ranges = std::move(merged);
}

void WorldProgress::Add(Ranges& ranges, int first, int last) {
    if (first > last) return;
    ranges.emplace_back(first, last);
    Normalise(ranges);
}

std::string WorldProgress::Format(const Ranges& ranges) {
    std::string out;
    for (const auto& [a, b] : ranges) {
        if (!out.empty()) out += ',';
        out += std::to_string(a);
        if (b != a) out += '-' + std::to_string(b);
    }
    return out;
}

bool WorldProgress::Parse(const std::string& text, Ranges& out) {
    out.clear();
    size_t i = 0;
    auto number = [&](int& value) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        long long v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + (text[i++] - '0');
            if (v > INT_MAX) return false;
        }
        value = int(v);
        return true;
    };
    Ranges read;
    while (i < text.size()) {
        int a = 0, b = 0;
        if (!number(a)) return false;
        b = a;
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(b) || b < a) return false;
        }
        read.emplace_back(a, b);
        if (i < text.size()) {
            if (text[i] != ',') return false;
            if (++i == text.size()) return false;  // a trailing comma
        }
    }
    // Sorted once: a long list must not cost a sort per range.
    Normalise(read);
    out = std::move(read);
    return true;
}

WorldProgress WorldProgress::Read(const platform::EncryptedSettings& store, const std::string& key, int totalLevels) {
    WorldProgress p;
    p.total_ = std::max(0, totalLevels);
    const std::string solvedKey = SolvedKey(key);
    const std::string solvedText = store.HasKey(solvedKey) ? store.GetString(solvedKey) : std::string();
    if (solvedText.size() > kMaxSolvedText) {
        platform::log::Warning("Solved levels set aside, too large to be progress (" +
                               std::to_string(solvedText.size()) + " bytes), keeping the stored index: " + key);
    } else if (!solvedText.empty() && !Parse(solvedText, p.ranges_)) {
        // A damaged entry loses only what the index does not tell.
        platform::log::Warning("Solved levels not read, keeping the stored index: " + key);
        p.ranges_.clear();
    }
    const int index = store.GetInt(key);
    p.index_ = index;
    if (index > 0) Add(p.ranges_, 0, index - 1);
    return p;
}

void WorldProgress::NoteChosen(platform::EncryptedSettings& store, const std::string& key) {
    if (key.empty() || LastChosen(store) == key) return;
    store.SetString(Costanti::LAST_WORLD_KEY, key);
    store.Save();
}

std::string WorldProgress::LastChosen(const platform::EncryptedSettings& store) {
    return store.HasKey(Costanti::LAST_WORLD_KEY) ? store.GetString(Costanti::LAST_WORLD_KEY) : std::string();
}

bool WorldProgress::MarkSolved(platform::EncryptedSettings& store, const std::string& key, int index) {
    if (key.empty() || index < 0) return false;
    const std::string solvedKey = SolvedKey(key);
    Ranges ranges;
    const std::string solvedText = store.HasKey(solvedKey) ? store.GetString(solvedKey) : std::string();
    if (solvedText.size() > kMaxSolvedText || !Parse(solvedText, ranges)) ranges.clear();
    for (const auto& [a, b] : ranges)
        if (index >= a && index <= b) return false;
    Add(ranges, index, index);
    store.SetString(solvedKey, Format(ranges));
    return true;
}

bool WorldProgress::Solved(int index) const {
    for (const auto& [a, b] : ranges_)
        if (index >= a && index <= b) return true;
    return false;
}

int WorldProgress::SolvedCount() const {
    long long n = 0;
    for (const auto& [a, b] : ranges_) {
        const int lo = std::max(a, 0), hi = std::min(b, total_ - 1);
        if (hi >= lo) n += hi - lo + 1;
    }
    return int(n);
}

int WorldProgress::FirstUnsolved() const {
    int i = 0;
    for (const auto& [a, b] : ranges_) {
        if (a > i) break;
        if (b >= i) i = b == INT_MAX ? INT_MAX : b + 1;
    }
    return std::min(i, total_);
}

WorldProgress::State WorldProgress::StateOf(int index) const {
    if (Solved(index)) return State::Solved;
    return index == FirstUnsolved() ? State::Current : State::Locked;
}

}  // namespace app
