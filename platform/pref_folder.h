#pragma once
// The per-user settings folder. Earlier versions kept it one level deeper, under the game's name
// twice (<base>/dotpath/dotpath/); MoveOldPrefFolder brings such a folder's content up once.
#include <string>

namespace platform {

struct PrefFolderMove {
    bool complete = false;  // everything moved and the old folder removed
    std::string message;    // for the log; "" when there was no old folder
};

// Moves the entries of `prefDir`/dotpath/ into `prefDir` and removes the emptied folder. An
// entry whose name is already taken in `prefDir` is not moved; what is left then stays aside
// as `prefDir`/dotpath.old so that nothing is lost and later starts do not try again.
PrefFolderMove MoveOldPrefFolder(const std::string& prefDir);
// The same, with its message written to the log: a log line when all went, else a warning.
void MoveOldPrefFolderAndSay(const std::string& prefDir);

}  // namespace platform
