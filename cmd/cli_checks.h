#pragma once
// Checks of command-line values shared by the tools.
#include <CLI/CLI.hpp>

#include <exception>
#include <string>

namespace cmd {

// A whole number of at least `least` (and at most the largest int), with a message that says so.
inline CLI::Validator AtLeast(int least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            size_t used = 0;
            long long n = 0;
            try {
                n = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size()) return "needs a whole number, not " + text;
            if (n < least || n > 2147483647) return "must be " + std::to_string(least) + " or more, not " + text;
            return "";
        },
        ">=" + std::to_string(least));
}

}  // namespace cmd
