#pragma once
// Whole-file replacement that a crash, a full disk or a second copy of the program cannot tear.
//
// The text goes to a temporary file beside the target, "<target>.tmp<pid>-<random>", which is
// flushed and renamed over the target; then the folder is flushed. A symlink is followed: the
// file it points to is replaced and the link stays. A target that exists but is not a regular
// file (a device, a FIFO, a folder) is refused. Temporary files of processes that no longer run
// are removed before each write, so kills leave nothing behind for long.
#include <string>

namespace platform {

struct AtomicWriteOptions {
    // Test seam: stop after the temporary file is flushed, as if the process died before the
    // rename; the result is then "stopped before rename".
    bool stopBeforeRename = false;
};

// The error text ("cannot write <path>: <reason>"), or "" on success.
std::string WriteFileAtomic(const std::string& path, const std::string& text, const AtomicWriteOptions& options = {});

// The path a write to `path` replaces: `path` itself, or the end of its chain of symlinks.
// Gives false with the reason in *error for a loop or an over-long chain.
bool ResolveWriteTarget(const std::string& path, std::string& target, std::string* error);

// Removes "<target>.tmp<pid>-..." (and the older "<target>.tmp<pid>") files beside `target` whose
// process has ended.
void RemoveStaleTemporaries(const std::string& target);

}  // namespace platform
