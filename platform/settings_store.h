#pragma once
// The plain settings store: typed key-value pairs (integer, float, text) kept in one file.
//
// File format, line based so that any byte string is a valid key or text value:
//     dotpath-settings 1
//     <tag>\t<key>\t<value>
// one entry per line, tag i (integer), f (float) or s (text), every line ended by '\n' (a missing
// final newline means a truncated file). In keys and text values, backslash, tab, newline and
// carriage return are written as \\ \t \n \r; every other byte is written as it is. Numbers are
// written in their shortest round-trip decimal form. Entries are written sorted by key. Lines
// that end in CRLF (a file edited elsewhere) read the same.
//
// Save is atomic (see atomic_file.h): a symlink is followed, a target that is not a regular file is
// refused, and several copies of the program may save at once. Loading keeps every entry line that
// reads; when some do not (a bad escape, a repeated key, a torn last line), the original is copied
// to "<file>.corrupt-<UTC time>", a warning names the first bad line, and the mended file is saved.
// A file without the header is not a settings file: it gives nothing. A file that exists but
// cannot be read (permissions, not a regular file) is left in place with a warning, and this run
// saves nothing over it; a regular file larger than kMaxFileBytes is moved aside.
//
// Several copies of the program may share one file: Save takes an exclusive lock on the
// file's folder, reads what is on disk, lays over it only the keys this run set or deleted, and
// writes the result, which then becomes this run's content. A key both sides hold as text goes
// through the merge rule when one is set (progress only goes up). Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class SettingsStore {
public:
    // Memory only: nothing is loaded, Save keeps nothing and succeeds.
    SettingsStore() = default;
    // Over a file: loads it at once (see Load).
    explicit SettingsStore(std::filesystem::path file);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

    // Replaces the content with the file's (see above). A missing file gives an empty store
    // without a line. Returns false when anything was dropped or could not be read.
    bool Load();

    // Replaces the content with the entries of the text that read; when a line does not, the
    // first reason goes to *error and the result is false. Writes no line and touches no file.
    bool LoadFromText(std::string_view text, std::string* error = nullptr);
    // The content in the file format above.
    std::string ToText() const;

    bool HasKey(std::string_view key) const;
    // The getters give the fallback when the key is absent or holds another type.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    // The setters replace any entry of the key, whatever its type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::vector<std::string> Keys() const;  // sorted
    std::size_t Size() const { return entries_.size(); }
    const std::filesystem::path& Path() const { return file_; }

    // Writes the content to the file atomically. On failure writes an error line, leaves the
    // old file as it was and returns false.
    bool Save();

    // Decides a text key that this run changed and the file on disk also holds, with another
    // text: `mine` is what is kept; the rule may rewrite it from `disk`.
    using MergeRule = std::function<void(std::string_view key, const std::string& disk, std::string& mine)>;
    void SetMergeRule(MergeRule rule) { mergeRule_ = std::move(rule); }

    // Holds "<file>.instance" for the life of the store; false (with one warning) when another
    // process holds it, that is when another copy of the program uses the same file.
    bool ClaimFile();

    // Why this run's progress is not being kept, in a few words for the player ("folder
    // read-only", "disk full", "file unreadable", "file not writable"), or "".
    std::string SaveProblem() const;

    // Test seam: Save writes and flushes the temporary file, then stops before the rename as if
    // the process had died there, and returns false.
    void SetStopBeforeRenameForTesting(bool stop) { stopBeforeRename_ = stop; }

private:
    using Value = std::variant<int, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    static void Parse(std::string_view text, Entries& out, std::vector<std::string>& problems);
    static std::string ToText(const Entries& entries);
    Entries MergedWithDisk() const;
    std::string AsidePath() const;
    void MoveAside(const std::string& reason);
    void KeepAside(const std::string& text, const std::vector<std::string>& problems);

    std::filesystem::path file_;
    Entries entries_;
    std::set<std::string, std::less<>> changed_;  // set or deleted since the last load or save
    bool replaceAll_ = false;                     // DeleteAll: the disk's content does not count
    MergeRule mergeRule_;
    int instanceFd_ = -1;
    std::string lastSaveProblem_;  // of the last save, "" when it succeeded
    bool stopBeforeRename_ = false;
    bool unreadable_ = false;  // the file on disk is not ours to replace in this run
};

// The authoring tools' own state ("BuilderIndex" and the like), kept in a file of its own so
// that a tool never writes into the game's settings.
class ToolSettings : public SettingsStore {
public:
    using SettingsStore::SettingsStore;
};

}  // namespace platform
