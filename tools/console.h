#pragma once
// The terminal side of the tools' command lines: the platform log's lines as they come, and one
// status line (progress) that updates in place on a terminal and is printed now and then
// otherwise, so that a log file or pipe gets a readable record.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/core/log.h"

namespace tools {

class Console {
public:
    enum class Show { Line, Status, Hide };

    // Takes the log's stderr copy over while it lives.
    explicit Console(std::FILE* out = stderr);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Which log lines are printed, which become the status line, which are dropped.
    std::function<Show(const platform::log::Entry&)> classify;
    // How often the status line is printed when the output is not a terminal.
    double plainInterval = 2.0;
    // Errors and warnings start with it ("dotpath-curate: error: ..."), when set.
    std::string program;
    // Only errors are printed.
    bool quiet = false;

    // Prints the log lines written since the last call.
    void Pump();
    // Drops the log lines written since the last call (the platform's start-up chatter).
    void Discard() { sink_.Clear(); }
    // Sets the status line; force prints it now even off a terminal.
    void Status(const std::string& text, bool force = false);
    // Ends the status line (a terminal keeps its last state on a line of its own).
    void EndStatus();
    // A message of the command line itself, outside the log.
    void Say(const std::string& text);
    bool IsTerminal() const { return tty_; }

private:
    void ClearStatus();

    std::FILE* out_;
    bool tty_;
    platform::log::CaptureSink sink_;
    std::string status_;
    bool statusShown_ = false;
    bool plainPrinted_ = true;  // off a terminal: the current status has been printed
    std::chrono::steady_clock::time_point lastPlain_{};
};

}  // namespace tools
