#include "platform/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "build_paths.h"

namespace platform {

DataFolder::DataFolder(std::string path, Reader reader) : path_(std::move(path)), reader_(std::move(reader)) {
    if (!reader_) reader_ = &DataFolder::ReadDiskFile;
}

std::string DataFolder::Join(const std::string& name) const {
    if (path_.empty()) return name;
    return (std::filesystem::path(path_) / name).string();
}

model::FileText DataFolder::ReadFile(const std::string& name) { return reader_(Join(name)); }

std::string DataFolder::WriteFile(const std::string& name, const std::string& text) const {
    return WriteFileAtomic(Join(name), text);
}

std::vector<std::string> DataFolder::List(const std::string& suffix) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(path_, ec)) {
        std::string n = e.path().filename().string();
        if (e.is_regular_file() && n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

model::FileText DataFolder::ReadDiskFile(const std::string& path) {
    model::FileText r;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        r.error = "no such file: " + path;
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.error = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        r.error = "cannot read " + path;
        return r;
    }
    r.found = true;
    r.text = ss.str();
    return r;
}

std::string DataFolder::WriteFileAtomic(const std::string& path, const std::string& text) {
    // Write beside the target, flush to the disk, then rename over it: a crash leaves either
    // the old file or the new one.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string err = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string err = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return err;
    }
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return "";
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
        // Only an executable of this very build may fall back on its tree; an installed copy
        // must not pick up a build folder that happens to be left on the machine.
        const fs::path build = fs::weakly_canonical(DOTPATH_BUILD_DIR, ec);
        const fs::path self = fs::weakly_canonical(exe, ec);
        const auto rel = self.lexically_relative(build);
        if (!build.empty() && !rel.empty() && *rel.begin() != "..") {
            if (found(DOTPATH_BUILD_DATA_DIR, "the build tree")) return r;
        }
    }
    return r;
}

}  // namespace platform
