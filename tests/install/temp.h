#pragma once
// The install tests' scratch folder and file reader: the settings tests' own, spelled as these
// tests use them.
#include <filesystem>
#include <string>

#include "tests/settings/temp_folder.h"

namespace install_test {

struct Temp {
    settings_test::TempFolder folder;
    const std::filesystem::path& path = folder.Path();
};

inline std::string Read(const std::filesystem::path& p) { return settings_test::ReadFile(p); }

}  // namespace install_test
