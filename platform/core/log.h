#pragma once
// The platform log: three levels, one text line per message. Lines go to stderr, to an optional
// log file, and to any capturing sink a test installs.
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

// Where lines go besides the capture sinks. Quiet drops the stderr copy (tests, benchmarks).
void SetQuiet(bool quiet);
bool OpenFile(const std::string& path);  // every line, "LEVEL line", one per line
void CloseFile();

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
    std::vector<std::string> Lines() const;                 // texts only, all levels
    std::vector<std::string> Lines(Level level) const;      // texts of one level
    bool Contains(std::string_view text) const;             // an exact line
    int Count(std::string_view text) const;                 // how often an exact line was written
    void Clear();

private:
    friend void Write(Level, std::string_view);
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace platform::log
