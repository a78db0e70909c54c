#include "platform/core/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

namespace platform::log {
namespace {
std::mutex g_mutex;
bool g_quiet = false;
Level g_terminalLevel = Level::Info;
std::FILE* g_file = nullptr;
std::vector<CaptureSink*> g_sinks;
// Local time to the millisecond with its offset from UTC, so that lines of runs on different
// days and zones still sort and compare.
std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[32], zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    std::strftime(zone, sizeof zone, "%z", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03d%s", date, ms, zone);
    return out;
}

std::filesystem::path Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec) p = std::filesystem::absolute(path, ec).lexically_normal();
    return p;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Absolute(a) == Absolute(b);
}

const char* LevelName(Level level) {
    switch (level) {
        case Level::Info: return "INFO";
        case Level::Warning: return "WARNING";
        case Level::Error: return "ERROR";
    }
    return "INFO";
}

void Info(std::string_view line) { Write(Level::Info, line); }
void Warning(std::string_view line) { Write(Level::Warning, line); }
void Error(std::string_view line) { Write(Level::Error, line); }

void Write(Level level, std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (!g_quiet && level >= g_terminalLevel)
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
    if (g_file) {
        std::fprintf(g_file, "%s %s %.*s\n", Timestamp().c_str(), LevelName(level), int(line.size()), line.data());
        std::fflush(g_file);
    }
    for (CaptureSink* sink : g_sinks) {
        std::lock_guard sinkLock(sink->mutex_);
        sink->entries_.push_back({level, std::string(line)});
    }
}

void SetQuiet(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quiet = quiet;
}

void SetTerminalLevel(Level level) {
    std::lock_guard lock(g_mutex);
    g_terminalLevel = level;
}

std::string OpenLogFile(const std::string& path, const std::vector<std::string>& ownFiles) {
    if (path.empty()) return "no log file named";
    for (const std::string& own : ownFiles)
        if (SameFile(path, own)) return "the log file " + path + " is one of this program's own files (" + own + ")";
    struct stat st {};
    // Appending to a FIFO or a device would block or feed a stream that is not a log.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return "the log file " + path + " is not a regular file";
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return "cannot write the log file " + path + ": " + std::strerror(errno);
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = f;
    return "";
}

bool OpenFile(const std::string& path) { return OpenLogFile(path).empty(); }

void CloseFile() {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

CaptureSink::CaptureSink() {
    std::lock_guard lock(g_mutex);
    g_sinks.push_back(this);
}

CaptureSink::~CaptureSink() {
    std::lock_guard lock(g_mutex);
    g_sinks.erase(std::remove(g_sinks.begin(), g_sinks.end(), this), g_sinks.end());
}

std::vector<Entry> CaptureSink::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
}

std::vector<Entry> CaptureSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CaptureSink::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.text);
    return out;
}

std::vector<std::string> CaptureSink::Lines(Level level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

bool CaptureSink::Contains(std::string_view text) const { return Count(text) > 0; }

int CaptureSink::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace platform::log
