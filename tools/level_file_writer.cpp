#include "tools/level_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "model/data_loader.h"
#include "platform/atomic_file.h"

namespace tools {

LevelFileWrite WriteLevelFile(const std::string& path, const model::World& world, const WriteText& write) {
    LevelFileWrite result{path, ""};
    result.error = write ? write(path, model::WriteWorld(world)) : "nothing to write " + path + " with";
    return result;
}

std::string NumberedName(const std::string& path, int n) {
    const std::filesystem::path p(path);
    std::filesystem::path name = p.stem();
    name += "_" + std::to_string(n);
    name += p.extension();
    return (p.parent_path() / name).string();
}

namespace {

std::string Failed(const std::string& path, int error) { return "cannot write " + path + ": " + std::strerror(error); }

// The whole text into a new file, flushed to the disk; "" or the reason.
std::string WriteNew(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            return std::strerror(e);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return std::strerror(e);
    }
    if (::close(fd) != 0) return std::strerror(errno);
    return "";
}

enum class Place { Done, Taken, Failed };

// Gives the finished temporary file the name, unless the name exists.
Place PlaceUnder(const std::string& temporary, const std::string& name, int& error) {
    if (::link(temporary.c_str(), name.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return Place::Done;
    }
    error = errno;
    if (error == EEXIST) return Place::Taken;
#ifdef RENAME_NOREPLACE
    // A file system without hard links may still rename without replacing.
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return Place::Done;
        error = errno;
        if (error == EEXIST) return Place::Taken;
    }
#endif
    return Place::Failed;
}

}  // namespace

LevelFileWrite WriteLevelFileKeeping(const std::string& path, const model::World& world) {
    LevelFileWrite result{path, ""};
    platform::RemoveStaleTemporaries(path);
    // Named as the atomic writes name theirs, so that one left by a killed run is cleared later.
    std::random_device device;
    char tag[32];
    std::snprintf(tag, sizeof tag, "%x%x", device(), device());
    const std::string temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + tag;
    if (std::string error = WriteNew(temporary, model::WriteWorld(world)); !error.empty()) {
        ::unlink(temporary.c_str());
        result.error = "cannot write " + path + ": " + error;
        return result;
    }
    constexpr int kMostNames = 10000;
    for (int n = 1; n <= kMostNames; ++n) {
        const std::string name = n == 1 ? path : NumberedName(path, n);
        int error = 0;
        switch (PlaceUnder(temporary, name, error)) {
            case Place::Done: {
                result.path = name;
                // The new name reaches the disk with the folder.
                const std::filesystem::path folder = std::filesystem::path(name).parent_path();
                const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd >= 0) {
                    ::fsync(fd);
                    ::close(fd);
                }
                return result;
            }
            case Place::Taken: continue;
            case Place::Failed:
                ::unlink(temporary.c_str());
                result.path = name;
                result.error = Failed(name, error);
                return result;
        }
    }
    ::unlink(temporary.c_str());
    result.error =
        "cannot write " + path + ": it and the next " + std::to_string(kMostNames - 1) + " numbered names exist";
    return result;
}

}  // namespace tools
