#pragma once
// The platform log: three levels, one text line per message. Lines go to stderr (from a chosen
// level up), to an optional log file (every line, with a timestamp), and to any capturing sink a
// test installs.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Info, Warning, Error };

const char* LevelName(Level level);

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(Level level, std::string_view line);

// Where lines go besides the capture sinks. Quiet drops the stderr copy (tests, benchmarks);
// otherwise stderr gets the lines from `level` up (every line by default).
void SetQuiet(bool quiet);
void SetTerminalLevel(Level level);

// Opens the log file for appending: every line, "TIMESTAMP LEVEL line", one per line. A path
// that names one of `ownFiles` (the program's input, output or settings files, existing or
// not) is refused, so that a slip on the command line cannot overwrite work. Returns the error
// text, or "" when the file is open.
std::string OpenLogFile(const std::string& path, const std::vector<std::string>& ownFiles = {});
bool OpenFile(const std::string& path);  // OpenLogFile with no files to protect
void CloseFile();
// Whether two paths name the same file: the same file on disk, or, for files that do not exist
// yet, the same absolute path once symlinks of their folders are resolved.
bool SameFile(const std::string& a, const std::string& b);

struct Entry {
    Level level;
    std::string text;
};

// Collects every line written while it lives; tests assert on exact lines.
class CaptureSink {
public:
    CaptureSink();
    ~CaptureSink();
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;

    std::vector<Entry> Entries() const;
    // The entries so far, moved out: the sink is empty afterwards (no copy of long lines).
    std::vector<Entry> Take();
    std::vector<std::string> Lines() const;             // texts only, all levels
    std::vector<std::string> Lines(Level level) const;  // texts of one level
    bool Contains(std::string_view text) const;         // an exact line
    int Count(std::string_view text) const;             // how often an exact line was written
    void Clear();

private:
    friend void Write(Level, std::string_view);
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace platform::log
