/*
 * Lifts the contents of an old nested settings folder into its parent at startup. Failures come
 * back as text in the result instead of exceptions for the caller to log. Once the old folder is
 * removed or renamed aside, a later call finds nothing and returns an empty message.
 */
#include "platform/pref_folder.h"

#include <filesystem>
#include <vector>

#include "platform/core/log.h"

namespace platform {

PrefFolderMove MoveOldPrefFolder(const std::string& prefDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base(prefDir), old = base / "dotpath";
    // A link there is not the old layout; leave whatever it points at alone.
    if (!fs::is_directory(fs::symlink_status(old, ec))) return {};
    // The names are collected first, because renaming entries during a directory iteration may or
    // may not show up in it.
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(old, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    if (ec) return {false, "The old settings folder " + old.string() + " could not be read: " + ec.message()};
    int moved = 0, kept = 0;
    for (const fs::path& from : entries) {
        const fs::path to = base / from.filename();
        std::error_code e;
        // The name is tested first because rename can replace an existing file. The comma
        // expression then runs the rename and tests its error, so a failed move also counts as
        // kept.
        if (fs::exists(fs::symlink_status(to, e)) || (fs::rename(from, to, e), e)) {
            ++kept;
            continue;
        }
        ++moved;
    }
    // Removing a folder that is not empty fails, so anything still inside sends control on to the
    // rename below.
    if (kept == 0 && fs::remove(old, ec))
        return {true, "Settings moved from " + old.string() + " to " + base.string() + " (" + std::to_string(moved) +
                          " files)"};
    fs::path aside = base / "dotpath.old";
    // Finds the first free name: dotpath.old, then dotpath.old2, dotpath.old3 and so on.
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base / ("dotpath.old" + std::to_string(n));
    fs::rename(old, aside, ec);
    if (ec) return {false, "The old settings folder " + old.string() + " could not be moved aside: " + ec.message()};
    return {false, "Settings moved from " + old.string() + " to " + base.string() + "; " + std::to_string(kept) +
                       " entries whose names were taken are kept in " + aside.string()};
}

void MoveOldPrefFolderAndSay(const std::string& prefDir) {
    const PrefFolderMove move = MoveOldPrefFolder(prefDir);
    if (move.message.empty()) return;
    if (move.complete)
        log::Info(move.message);
    else
        log::Warning(move.message);
}

}  // namespace platform
