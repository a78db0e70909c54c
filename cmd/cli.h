#pragma once
// What the command lines share as conventions: messages start with the program's name in one
// style ("dotpath-solve: error: ..."), "-" names standard input or output, an output's missing
// folder is made, -q leaves only the errors.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "model/data_source.h"
#include "platform/data_folder.h"

namespace cmd {

struct Program {
    std::string name = "dotpath";
    bool quiet = false;
};
inline Program& This() {
    static Program p;
    return p;
}

inline void Error(const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", This().name.c_str(), message.c_str());
}
inline void Warning(const std::string& message) {
    if (!This().quiet) std::fprintf(stderr, "%s: warning: %s\n", This().name.c_str(), message.c_str());
}

// A refused command line in the same style, then where to read more; --help and --version as usual.
inline int ParseFailure(CLI::App& app, const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    Error(e.what());
    std::fprintf(stderr, "Run with --help for more information.\n");
    return 2;
}

inline bool IsStdio(const std::string& path) { return path == "-"; }
// How a path is named in messages.
inline std::string Shown(const std::string& path) { return IsStdio(path) ? "standard input" : path; }

// The whole text of a file, or of standard input for "-".
inline model::FileText ReadInput(const std::string& path) {
    if (!IsStdio(path)) return platform::DataFolder::ReadDiskFile(path);
    model::FileText file;
    file.text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    file.found = !std::cin.bad();
    if (!file.found) file.error = "cannot read standard input";
    return file;
}

// Makes the folder that is to hold `path` when it is missing; "" or why not.
inline std::string MakeParentFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return "";
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return "cannot make the folder " + parent.string() + ": " + ec.message();
    return "";
}

// Writes the text whole: to standard output for "-", else atomically into the file (its folder
// made when missing). "" or why not.
inline std::string WriteOutput(const std::string& path, const std::string& text) {
    if (IsStdio(path)) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? "" : "cannot write to standard output";
    }
    if (std::string error = MakeParentFolder(path); !error.empty()) return error;
    return platform::DataFolder::WriteFileAtomic(path, text);
}

// A status line on a terminal's standard error for a run that lasts: nothing in its first second,
// then what Set said last and the time so far, four times a second; nothing at all when standard
// error is not a terminal or under -q. Gone from the screen when the run ends.
class Progress {
public:
    Progress() {
        if (This().quiet || ::isatty(STDERR_FILENO) == 0) return;
        began_ = std::chrono::steady_clock::now();
        thread_ = std::thread([this] { Run(); });
    }
    ~Progress() { Stop(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Set(const std::string& text) {
        std::lock_guard lock(mutex_);
        text_ = text;
    }
    // Clears the line; before anything else is printed to standard error.
    void Stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) return;
        while (!stop_) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
            std::fprintf(stderr, "\r%s: %s, %.0f s\033[K", This().name.c_str(), text_.c_str(), s);
            std::fflush(stderr);
            shown_ = true;
            wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; });
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string text_ = "solving";
    bool stop_ = false, shown_ = false;
    std::chrono::steady_clock::time_point began_;
};

}  // namespace cmd
