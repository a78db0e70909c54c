#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace platform::log {
namespace {
std::mutex g_mutex;
bool g_quiet = false;
std::FILE* g_file = nullptr;
std::vector<CaptureSink*> g_sinks;
}  // namespace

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
    if (!g_quiet) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
    if (g_file) {
        std::fprintf(g_file, "%s %.*s\n", LevelName(level), int(line.size()), line.data());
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

bool OpenFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = std::fopen(path.c_str(), "w");
    return g_file != nullptr;
}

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
