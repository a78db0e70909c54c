#include "platform/data_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "build_paths.h"
#include "platform/atomic_file.h"

namespace platform {

DataFolder::DataFolder(std::string path, Reader reader) : path_(std::move(path)), reader_(std::move(reader)) {
    // An empty std::function tests false, so the default argument ends up here; calling it unset
    // would throw std::bad_function_call.
    if (!reader_) reader_ = &DataFolder::ReadDiskFile;
}

std::string DataFolder::Join(const std::string& name) const {
    if (path_.empty()) return name;
    // operator/ drops path_ when name is itself absolute.
    return (std::filesystem::path(path_) / name).string();
}

model::FileText DataFolder::ReadFile(const std::string& name) { return reader_(Join(name)); }

std::string DataFolder::WriteFile(const std::string& name, const std::string& text) const {
    return WriteFileAtomic(Join(name), text);
}

std::vector<std::string> DataFolder::List(const std::string& suffix) const {
    std::vector<std::string> out;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives the end iterator, so the list is
    // empty rather than an exception thrown.
    std::filesystem::directory_iterator it(path_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        // A link loop or a target out of reach is skipped like any other non-file entry.
        std::error_code typeError;
        // The length test must come first, or the subtraction would wrap around. For "a.txt" and
        // ".txt" the comparison starts at 5 - 4 = 1.
        if (it->is_regular_file(typeError) && n.size() >= suffix.size() &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(n);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

model::FileText DataFolder::ReadDiskFile(const std::string& path) {
    model::FileText r;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::is_regular_file(status)) {
        // Say what is there: a FIFO or a folder is not "no such file".
        r.error = !std::filesystem::exists(status)        ? "no such file: " + path
                  : std::filesystem::is_directory(status) ? path + " is a folder, not a file"
                                                          : path + " is not a regular file (a FIFO or a device)";
        return r;
    }
    // C's files, not a stream: a stream brings the locales and their facets into the browser's
    // download, and reads no faster.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        r.error = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    std::string text;
    char block[1 << 14];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        r.error = "cannot read " + path;
        return r;
    }
    r.found = true;
    r.text = std::move(text);
    return r;
}

std::string DataFolder::WriteFileAtomic(const std::string& path, const std::string& text) {
    // The qualification is needed: unqualified, the name would find this member and recurse.
    return platform::WriteFileAtomic(path, text);
}

std::string ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

DataFolderSearch FindDataFolder(const std::string& given, const std::string& exeFolder) {
    namespace fs = std::filesystem;
    DataFolderSearch r;
    if (!given.empty()) {
        r.path = given;
        r.how = "--data-dir";
        r.tried.push_back(given);
        return r;
    }
    if (const char* env = std::getenv(kDataDirVariable); env && *env) {
        r.path = env;
        r.how = kDataDirVariable;
        r.tried.push_back(r.path);
        return r;
    }
    std::error_code ec;
    auto found = [&](const fs::path& dir, const char* how) {
        r.tried.push_back(dir.string());
        if (!fs::is_directory(dir, ec)) return false;
        r.path = dir.string();
        r.how = how;
        return true;
    };
    if (!exeFolder.empty()) {
        const fs::path exe(exeFolder);
        if (found(exe / "data", "beside the executable")) return r;
        if (found((exe / ".." / "share" / "dotpath").lexically_normal(), "installed")) return r;
#ifndef __EMSCRIPTEN__  // a page has no build tree (and its download names no folder of the machine it was built on)
        // Only an executable of this very build may fall back on its tree; an installed copy
        // must not pick up a build folder that happens to be left on the machine.
        const fs::path build = fs::weakly_canonical(DOTPATH_BUILD_DIR, ec);
        const fs::path self = fs::weakly_canonical(exe, ec);
        const auto rel = self.lexically_relative(build);
        if (!build.empty() && !rel.empty() && *rel.begin() != "..") {
            if (found(DOTPATH_BUILD_DATA_DIR, "the build tree")) return r;
        }
#endif
    }
    return r;
}

}  // namespace platform
