#include "platform/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.h"

namespace platform {

const char* ResultName(AnalyticsResult result) {
    switch (result) {
        case AnalyticsResult::Ok: return "Ok";
        case AnalyticsResult::NotInitialized: return "NotInitialized";
        case AnalyticsResult::InvalidEventName: return "InvalidEventName";
        case AnalyticsResult::InvalidParameter: return "InvalidParameter";
        case AnalyticsResult::TooManyParameters: return "TooManyParameters";
        case AnalyticsResult::WriteFailed: return "WriteFailed";
    }
    return "Unknown";
}

namespace {

std::string NewSession() {
    std::random_device rd;
    uint64_t v = (uint64_t(rd()) << 32) ^ rd();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms < 0 ? ms + 1000 : ms));
    return buf;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Analytics::Analytics(std::filesystem::path file) : file_(std::move(file)), session_(NewSession()) {}

Analytics::~Analytics() { CloseFile(); }

bool Analytics::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || !IsLetter(name.front())) return false;
    for (char c : name)
        if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
    return true;
}

AnalyticsResult Analytics::CustomEvent(std::string_view name, const AnalyticsParameters& parameters) {
    return Send(name, parameters);
}

AnalyticsResult Analytics::GameStart(const AnalyticsParameters& parameters) {
    return Send(kGameStartEvent, parameters);
}

AnalyticsResult Analytics::Send(std::string_view name, const AnalyticsParameters& parameters) {
    if (!IsInitialized()) return AnalyticsResult::NotInitialized;
    if (!IsValidName(name)) return AnalyticsResult::InvalidEventName;
    if (parameters.size() > kMaxParameters) return AnalyticsResult::TooManyParameters;
    for (auto& [key, value] : parameters)
        if (!IsValidName(key) || value.size() > kMaxValueLength) return AnalyticsResult::InvalidParameter;

    std::string line;
    try {
        nlohmann::ordered_json event;
        event["event"] = std::string(name);
        event["time"] = UtcNow();
        event["session"] = session_;
        auto& params = event["params"] = nlohmann::ordered_json::object();
        for (auto& [key, value] : parameters) params[key] = value;
        // Bytes that are not UTF-8 are replaced rather than refused: a value is never worth a throw.
        line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        line += '\n';
    } catch (const std::exception&) {
        return AnalyticsResult::InvalidParameter;
    }
    if (!EnsureOpen() || !MakeRoom(line.size())) return AnalyticsResult::WriteFailed;
    if (!WriteAll(line)) {
        // Reopen next time, which mends the torn line first.
        CloseFile();
        return AnalyticsResult::WriteFailed;
    }
    ++written_;
    return AnalyticsResult::Ok;
}

bool Analytics::EnsureOpen() {
    if (fd_ >= 0) return true;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // Non-blocking, and only a regular file is kept: a FIFO or a device there (or a link to one)
    // must not hold the start or take the events.
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat kind {};
    if (fd >= 0 && (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
        if (!warned_) {
            log::Warning("Analytics file is not a regular file, no events are kept: " + file_.string());
            warned_ = true;
        }
        return false;
    }
    if (fd < 0) {
        if (!warned_) {
            log::Warning("Analytics file could not be opened: " + file_.string() + ": " + std::strerror(errno));
            warned_ = true;
        }
        return false;
    }
    // Writes block as before: the flag only kept open() from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    // A last line without its line break (a crash mid-write) is closed off, so that the next
    // event starts a line of its own.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        int rd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        char last = '\n';
        if (rd >= 0) {
            if (::pread(rd, &last, 1, st.st_size - 1) != 1) last = '\n';
            ::close(rd);
        }
        if (last != '\n' && !WriteAll("\n")) {
            CloseFile();
            return false;
        }
    }
    return true;
}

bool Analytics::WriteAll(const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!warned_) {
                log::Warning("Analytics event could not be written: " + file_.string() + ": " + std::strerror(errno));
                warned_ = true;
            }
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

std::filesystem::path Analytics::RotatedPath() const {
    std::filesystem::path p = file_;
    p += ".1";
    return p;
}

bool Analytics::MakeRoom(std::size_t bytes) {
    struct statvfs fsStat {};
    if (::fstatvfs(fd_, &fsStat) == 0) {
        const unsigned long long free = (unsigned long long)fsStat.f_bavail * fsStat.f_frsize;
        if (free < kReserveBytes + bytes) {
            // The space left is the progress store's.
            ::unlink(RotatedPath().c_str());
            if (!warnedFull_) {
                log::Warning("Analytics events not written: the disk is nearly full (" + file_.string() + ")");
                warnedFull_ = true;
            }
            return false;
        }
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || std::size_t(st.st_size) + bytes <= maxFileBytes_ || st.st_size == 0) return true;
    CloseFile();
    if (std::rename(file_.c_str(), RotatedPath().c_str()) != 0) ::unlink(file_.c_str());
    return EnsureOpen();
}

void Analytics::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
