/*
 * Reads a whole file from a directory on disk into a FileText, reporting a file that is missing or
 * cannot be opened through found and error.
 */
#include "model/data_source.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace model {

FileText DirectoryDataSource::ReadFile(const std::string& name) {
    FileText result;
    const std::filesystem::path path = std::filesystem::path(directory_) / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.error = "no such file: " + path.string();
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open " + path.string();
        return result;
    }
    result.found = true;
    std::ostringstream text;
    // Copying an empty file sets failbit on text, which is not tested, so it comes back found.
    text << in.rdbuf();
    if (in.bad()) {
        result.found = false;
        result.error = "cannot read " + path.string();
        return result;
    }
    result.text = std::move(text).str();
    return result;
}

}  // namespace model
