#pragma once
// Which levels of a world the player has solved. Stored in the encrypted store beside the
// world's index, under "<key>_SOLVED", as ranges of 0-based indices ("0-11,14"). A store written
// before that key existed still counts: every level before the world's stored index is solved.
//
// A level is solved, current (the first unsolved one: where play goes on) or locked (beyond it).
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class EncryptedSettings;
}

namespace app {

class WorldProgress {
public:
    enum class State { Solved, Current, Locked };

    // The progress of the world stored under `key` (its index key, e.g. "5x5"), `totalLevels` long.
    static WorldProgress Read(const platform::EncryptedSettings& store, const std::string& key, int totalLevels);
    static std::string SolvedKey(const std::string& key);

    // Adds level `index` to the stored set (no flush). Gives whether it was new.
    static bool MarkSolved(platform::EncryptedSettings& store, const std::string& key, int index);
    // The world chosen for play, remembered (and flushed when it changes) so that the home screen
    // continues it after a restart; "" when none was chosen since the progress was reset.
    static void NoteChosen(platform::EncryptedSettings& store, const std::string& key);
    static std::string LastChosen(const platform::EncryptedSettings& store);

    int TotalLevels() const { return total_; }
    // Where the player is in the world: the level play goes on at, from the stored index (the
    // level reached), kept inside the world. The home card, Continue and a tap on the world all
    // open this level; -1 for a world without levels.
    int Position() const { return total_ > 0 ? std::clamp(index_, 0, total_ - 1) : -1; }
    bool Solved(int index) const;
    int SolvedCount() const;
    // The first level not solved; TotalLevels() when there is none.
    int FirstUnsolved() const;
    State StateOf(int index) const;
    // The world's last level is solved.
    bool Complete() const { return total_ > 0 && Solved(total_ - 1); }

    // The text form of a set of ranges, and back: a text that does not read gives false and no ranges.
    using Ranges = std::vector<std::pair<int, int>>;  // closed [first, last], sorted, apart
    static std::string Format(const Ranges& ranges);
    static bool Parse(const std::string& text, Ranges& out);
    static void Add(Ranges& ranges, int first, int last);
    // Sorts and joins overlapping and touching ranges.
    static void Normalise(Ranges& ranges);

    // The settings store's merge rule for two copies of the game saving into one file: solved
    // levels are the union, levels reached, streaks, bests and counts the higher; any other key
    // keeps `mine`.
    static void MergeStored(std::string_view key, const std::string& disk, std::string& mine);

private:
    Ranges ranges_;
    int total_ = 0;
    int index_ = 0;
};

}  // namespace app
