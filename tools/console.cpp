#include "tools/console.h"

#include <unistd.h>

namespace tools {

Console::Console(std::FILE* out) : out_(out), tty_(::isatty(::fileno(out)) != 0) { platform::log::SetQuiet(true); }

Console::~Console() {
    Pump();
    EndStatus();
    platform::log::SetQuiet(false);
}

void Console::ClearStatus() {
    // The line ends the status, which stays on screen above it (off a terminal: printed now if
    // its last state was not); the next Status starts a new one.
    if (tty_ && statusShown_) {
        std::fputs("\n", out_);
        statusShown_ = false;
    }
    if (!tty_ && !status_.empty() && !plainPrinted_) std::fprintf(out_, "%s\n", status_.c_str());
    plainPrinted_ = true;
    status_.clear();
}

void Console::Pump() {
    auto entries = sink_.Take();
    if (entries.empty()) return;
    for (const auto& e : entries) {
        Show show = classify ? classify(e) : Show::Line;
        if (show == Show::Hide || (quiet && e.level != platform::log::Level::Error)) continue;
        if (show == Show::Status) {
            Status(e.text);
            continue;
        }
        ClearStatus();
        if (e.level == platform::log::Level::Info)
            std::fprintf(out_, "%s\n", e.text.c_str());
        else
            std::fprintf(out_, "%s%s%s: %s\n", program.c_str(), program.empty() ? "" : ": ",
                         e.level == platform::log::Level::Error ? "error" : "warning", e.text.c_str());
    }
    std::fflush(out_);
}

void Console::Status(const std::string& text, bool force) {
    if (quiet) return;
    status_ = text;
    if (tty_) {
        std::fprintf(out_, "\r%s\033[K", text.c_str());
        statusShown_ = true;
        std::fflush(out_);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (force || lastPlain_ == std::chrono::steady_clock::time_point{} ||
        std::chrono::duration<double>(now - lastPlain_).count() >= plainInterval) {
        lastPlain_ = now;
        std::fprintf(out_, "%s\n", text.c_str());
        std::fflush(out_);
        plainPrinted_ = true;
    } else {
        plainPrinted_ = false;
    }
}

void Console::EndStatus() {
    ClearStatus();
    std::fflush(out_);
}

void Console::Say(const std::string& text) {
    if (quiet) return;
    ClearStatus();
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

}  // namespace tools
