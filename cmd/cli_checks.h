#pragma once
// Checks of command-line values shared by the tools.
#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace cmd {

// A whole number of at least `least` (and at most the largest int), with a message that says so.
inline CLI::Validator AtLeast(int least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            size_t used = 0;
            long long n = 0;
            try {
                n = std::stoll(text, &used);
            } catch (const std::out_of_range&) {
                return "must be at most 2147483647, not " + text;
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size()) return "needs a whole number, not " + text;
            if (n > 2147483647) return "must be at most 2147483647, not " + text;
            if (n < least) return "must be " + std::to_string(least) + " or more, not " + text;
            return "";
        },
        ">=" + std::to_string(least));
}

// The one guard for every path a program writes: why `path`, given with `option`, must not be
// written, or "" when it may. Never one of `own` (the program's inputs, settings and event
// files, however spelled or linked), never a folder, FIFO or device. Called before any work.
inline std::string OutputProblem(const std::string& option, const std::string& path,
                                 const std::vector<std::string>& own) {
    if (path.empty()) return option + " needs a file name";
    if (path == "-") return "";  // standard output
    for (const std::string& file : own)
        if (platform::log::SameFile(path, file))
            return option + " " + path + " is one of this program's own files (" + file + "), not written over";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return option + " " + path + " is a folder, not a file";
        if (!S_ISREG(st.st_mode)) return option + " " + path + " is not a regular file (a FIFO or a device)";
    }
    return "";
}

}  // namespace cmd
