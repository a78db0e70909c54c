#pragma once
// The generator's command line run as its own process, its output going to files in a folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tool_host.h"

extern char** environ;

namespace tools_test {

// Starts the generator with its output in dir/out.txt and dir/err.txt; its process id, or -1.
inline pid_t StartGenerator(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{DOTPATH_GENERATE_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, dir.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, dir.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit code, or -1 when the process did not start or did not end within the time (it is then
// killed).
inline int WaitFor(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60)) {
    if (pid < 0) return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunGenerator(const TempDir& dir, const std::vector<std::string>& args) {
    return WaitFor(StartGenerator(dir, args));
}

}  // namespace tools_test
