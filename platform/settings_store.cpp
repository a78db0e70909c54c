#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/core/log.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "dotpath-settings 1";

std::string ErrnoText(int err) { return std::generic_category().message(err); }

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
}

bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
            case '\\': out.push_back('\\'); break;
            case 't': out.push_back('\t'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            default: return false;
        }
    }
    return true;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? end : buf);
}

// Reads the whole file; false with errno set on failure (ENOENT when it does not exist). Only a
// regular file is read, and only up to kMaxFileBytes: a link to a device or a FIFO must neither
// hang the start nor fill the memory.
bool ReadAll(const std::filesystem::path& path, std::string& out, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = ErrnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        errno = EINVAL;
        return false;
    }
    out.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            why = ErrnoText(err);
            errno = err;
            return false;
        }
        if (n == 0) break;
        if (out.size() + std::size_t(n) > SettingsStore::kMaxFileBytes) {
            ::close(fd);
            why = "larger than " + std::to_string(SettingsStore::kMaxFileBytes) + " bytes";
            errno = EFBIG;
            return false;
        }
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return true;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(buf, n);
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

SettingsStore::~SettingsStore() {
    if (instanceFd_ >= 0) ::close(instanceFd_);
}

bool SettingsStore::ClaimFile() {
    if (file_.empty() || instanceFd_ >= 0) return true;
    const std::string path = file_.string() + ".instance";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return true;  // a read-only folder says so at the first save
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (errno != EWOULDBLOCK) return true;
        log::Warning("Another copy of the game is using the settings file " + file_.string() +
                     "; the progress of both is kept, merged at each save");
        return false;
    }
    instanceFd_ = fd;
    return true;
}

bool SettingsStore::Load() {
    entries_.clear();
    changed_.clear();
    replaceAll_ = false;
    unreadable_ = false;
    if (file_.empty()) return true;
    // What killed runs left beside the file goes at start, not only at the next save.
    if (std::string target; ResolveWriteTarget(file_.string(), target, nullptr)) RemoveStaleTemporaries(target);
    std::string text;
    std::string why;
    if (!ReadAll(file_, text, why)) {
        const int err = errno;
        if (err == ENOENT) return true;
        if (err == EFBIG) {
            MoveAside("is " + why);
            return false;
        }
        // Not known to be corrupt (a permission, a device): it stays where it is, and this run
        // writes nothing over it.
        unreadable_ = true;
        log::Warning("Settings file " + file_.string() + " cannot be read (" + why +
                     "); left as it is, starting empty, and nothing is saved over it in this run");
        return false;
    }
    std::vector<std::string> problems;
    Parse(text, entries_, problems);
    if (problems.empty()) return true;
    KeepAside(text, problems);
    return false;
}

std::string SettingsStore::AsidePath() const {
    const std::string base = file_.string() + ".corrupt-" + UtcStamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
    return aside;
}

void SettingsStore::MoveAside(const std::string& reason) {
    const std::string aside = AsidePath();
    const std::string head = "Settings file " + file_.string() + " " + reason;
    if (std::rename(file_.c_str(), aside.c_str()) == 0) {
        log::Warning(head + "; moved to " + aside + ", starting empty");
    } else {
        log::Warning(head + "; could not move it aside (" + ErrnoText(errno) + "), starting empty");
        unreadable_ = true;
    }
}

void SettingsStore::KeepAside(const std::string& text, const std::vector<std::string>& problems) {
    // The original is copied, not moved: until the mended file is in place the old one stays.
    const std::string aside = AsidePath();
    std::string head = "Settings file " + file_.string() + " has " + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " bad line (" : " bad lines (") + problems.front() + ")";
    if (std::string error = WriteFileAtomic(aside, text); !error.empty()) {
        log::Warning(head + "; could not keep a copy (" + error + "), keeping " + std::to_string(entries_.size()) +
                     " entries; the file is left as it is for this run");
        unreadable_ = true;
        return;
    }
    log::Warning(head + "; original copied to " + aside + ", keeping " + std::to_string(entries_.size()) + " entries");
    Save();
}

bool SettingsStore::LoadFromText(std::string_view text, std::string* error) {
    std::vector<std::string> problems;
    Parse(text, entries_, problems);
    if (error) *error = problems.empty() ? std::string() : problems.front();
    return problems.empty();
}

void SettingsStore::Parse(std::string_view text, Entries& out, std::vector<std::string>& problems) {
    out.clear();
    std::size_t lineNo = 0;
    auto fail = [&](std::string_view what) {
        problems.push_back("line " + std::to_string(lineNo) + ": " + std::string(what));
    };
    std::string key;
    std::string value;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t eol = text.find('\n');
        if (eol == std::string_view::npos) {
            // A torn last line may hold a cut value ("4" of "42"): dropped, never guessed.
            fail("no line end (truncated file)");
            break;
        }
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol + 1);
        // A carriage return in a value is written escaped, so a bare one ends a CRLF line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNo == 1) {
            if (line != kHeader) {
                fail("not a settings file header");
                out.clear();
                return;
            }
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            fail("expected type, key and value");
            continue;
        }
        const std::string_view tag = line.substr(0, tab1);
        if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), key)) {
            fail("bad escape in key");
            continue;
        }
        const std::string_view raw = line.substr(tab2 + 1);
        Value v;
        if (tag == "i") {
            int n = 0;
            if (!ParseNumber(raw, n)) {
                fail("bad integer");
                continue;
            }
            v = n;
        } else if (tag == "f") {
            float f = 0;
            if (!ParseNumber(raw, f)) {
                fail("bad float");
                continue;
            }
            v = f;
        } else if (tag == "s") {
            if (!Unescape(raw, value)) {
                fail("bad escape in value");
                continue;
            }
            v = value;
        } else {
            fail("unknown entry type");
            continue;
        }
        // The first entry of a key wins: the writer never repeats one.
        if (!out.emplace(key, std::move(v)).second) fail("key repeated");
    }
    if (lineNo == 0) fail("empty file");
}

std::string SettingsStore::ToText() const { return ToText(entries_); }

std::string SettingsStore::ToText(const Entries& entries) {
    std::string out(kHeader);
    out.push_back('\n');
    for (const auto& [key, value] : entries) {
        const char tag = std::holds_alternative<int>(value) ? 'i' : std::holds_alternative<float>(value) ? 'f' : 's';
        out.push_back(tag);
        out.push_back('\t');
        AppendEscaped(out, key);
        out.push_back('\t');
        if (const int* i = std::get_if<int>(&value)) {
            AppendNumber(out, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            AppendNumber(out, *f);
        } else {
            AppendEscaped(out, std::get<std::string>(value));
        }
        out.push_back('\n');
    }
    return out;
}

bool SettingsStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::string(fallback);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    entries_.insert_or_assign(std::string(key), value);
    changed_.emplace(key);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    entries_.insert_or_assign(std::string(key), value);
    changed_.emplace(key);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key), std::string(value));
    changed_.emplace(key);
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
    changed_.emplace(key);
}

void SettingsStore::DeleteAll() {
    entries_.clear();
    changed_.clear();
    replaceAll_ = true;
}

std::vector<std::string> SettingsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

bool SettingsStore::Save() {
    if (file_.empty()) return true;
    if (unreadable_) {
        log::Error("Settings file " + file_.string() +
                   " not saved: it could not be read at start and is left as it is");
        return false;
    }
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Another copy may have saved since this one read the file: under the lock, what is on disk
    // is the base and only this run's own changes go over it.
    // The lock is on the folder, so it leaves no file behind.
    const int lockFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd >= 0)
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {}
    Entries merged = MergedWithDisk();
    const std::string text = ToText(merged);
    AtomicWriteOptions options;
    options.stopBeforeRename = stopBeforeRename_;
    std::string error = WriteFileAtomic(file_.string(), text, options);
    if (lockFd >= 0) ::close(lockFd);
    if (!error.empty()) {
        if (!stopBeforeRename_) log::Error("Settings file " + file_.string() + " not saved: " + error);
        lastSaveProblem_ =
            error.find("No space") != std::string::npos ? "disk full"
            : error.find("Permission") != std::string::npos || error.find("Read-only") != std::string::npos
                ? "folder read-only"
                : "file not writable";
        return false;
    }
    lastSaveProblem_.clear();
    entries_ = std::move(merged);
    changed_.clear();
    replaceAll_ = false;
    return true;
}

std::string SettingsStore::SaveProblem() const {
    if (file_.empty()) return "";
    if (!lastSaveProblem_.empty()) return lastSaveProblem_;
    if (unreadable_) return "file unreadable";
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && ::access(folder.c_str(), W_OK) != 0) return "folder read-only";
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && (unsigned long long)fs.f_bavail * fs.f_frsize < 64 * 1024)
        return "disk full";
    return "";
}

SettingsStore::Entries SettingsStore::MergedWithDisk() const {
    std::string text;
    std::string why;
    Entries disk;
    if (replaceAll_ || !ReadAll(file_, text, why)) return entries_;
    std::vector<std::string> problems;
    Parse(text, disk, problems);
    for (const std::string& key : changed_) {
        const auto mine = entries_.find(key);
        if (mine == entries_.end()) {
            disk.erase(key);
            continue;
        }
        Value value = mine->second;
        const auto there = disk.find(key);
        if (mergeRule_ && there != disk.end()) {
            const std::string* a = std::get_if<std::string>(&there->second);
            std::string* b = std::get_if<std::string>(&value);
            if (a && b && *a != *b) mergeRule_(key, *a, *b);
        }
        disk.insert_or_assign(key, std::move(value));
    }
    return disk;
}

}  // namespace platform
