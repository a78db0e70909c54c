#include "platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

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

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

// Reads the whole file; false with errno set on failure (ENOENT when it does not exist).
bool ReadAll(const std::filesystem::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0) break;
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

bool SettingsStore::Load() {
    entries_.clear();
    if (file_.empty()) return true;
    std::string text;
    if (!ReadAll(file_, text)) {
        const int err = errno;
        if (err == ENOENT) return true;
        SetAside("cannot be read (" + ErrnoText(err) + ")");
        return false;
    }
    std::string error;
    if (!Parse(text, entries_, error)) {
        entries_.clear();
        SetAside("cannot be parsed (" + error + ")");
        return false;
    }
    return true;
}

void SettingsStore::SetAside(const std::string& reason) {
    const std::string base = file_.string() + ".corrupt-" + UtcStamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n) aside = base + "-" + std::to_string(n);
    const std::string head = "Settings file " + file_.string() + " " + reason;
    if (std::rename(file_.c_str(), aside.c_str()) == 0) {
        log::Warning(head + "; moved to " + aside + ", starting empty");
    } else {
        log::Warning(head + "; could not move it aside (" + ErrnoText(errno) + "), starting empty");
    }
}

bool SettingsStore::LoadFromText(std::string_view text, std::string* error) {
    std::string reason;
    const bool ok = Parse(text, entries_, reason);
    if (!ok) entries_.clear();
    if (error) *error = reason;
    return ok;
}

bool SettingsStore::Parse(std::string_view text, Entries& out, std::string& error) {
    out.clear();
    std::size_t lineNo = 0;
    auto fail = [&](std::string_view what) {
        error = "line " + std::to_string(lineNo) + ": " + std::string(what);
        return false;
    };
    std::string key;
    std::string value;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t eol = text.find('\n');
        if (eol == std::string_view::npos) return fail("no line end (truncated file)");
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol + 1);
        if (lineNo == 1) {
            if (line != kHeader) return fail("not a settings file header");
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) return fail("expected type, key and value");
        const std::string_view tag = line.substr(0, tab1);
        if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), key)) return fail("bad escape in key");
        const std::string_view raw = line.substr(tab2 + 1);
        Value v;
        if (tag == "i") {
            int n = 0;
            if (!ParseNumber(raw, n)) return fail("bad integer");
            v = n;
        } else if (tag == "f") {
            float f = 0;
            if (!ParseNumber(raw, f)) return fail("bad float");
            v = f;
        } else if (tag == "s") {
            if (!Unescape(raw, value)) return fail("bad escape in value");
            v = value;
        } else {
            return fail("unknown entry type");
        }
        if (!out.emplace(key, std::move(v)).second) return fail("key repeated");
    }
    if (lineNo == 0) return fail("empty file");
    return true;
}

std::string SettingsStore::ToText() const {
    std::string out(kHeader);
    out.push_back('\n');
    for (const auto& [key, value] : entries_) {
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

void SettingsStore::SetInt(std::string_view key, int value) { entries_.insert_or_assign(std::string(key), value); }

void SettingsStore::SetFloat(std::string_view key, float value) {
    entries_.insert_or_assign(std::string(key), value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key), std::string(value));
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
}

void SettingsStore::DeleteAll() { entries_.clear(); }

std::vector<std::string> SettingsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

bool SettingsStore::Save() {
    if (file_.empty()) return true;
    const std::string text = ToText();
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    auto fail = [&](std::string_view step, int err) {
        log::Error("Settings file " + file_.string() + " not saved: " + std::string(step) + " failed (" +
                   ErrnoText(err) + ")");
        ::unlink(tmp.c_str());
        return false;
    };

    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("creating " + tmp.string(), errno);
    if (!WriteAll(fd, text)) {
        const int err = errno;
        ::close(fd);
        return fail("writing", err);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("flushing", err);
    }
    if (::close(fd) != 0) return fail("closing", errno);
    if (stopBeforeRename_) return false;
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) return fail("renaming", errno);

    // The new file is in place; flushing the folder makes the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        log::Warning("Settings file " + file_.string() + " saved, but its folder could not be flushed (" +
                     ErrnoText(errno) + ")");
    }
    if (dir >= 0) ::close(dir);
    return true;
}

}  // namespace platform
