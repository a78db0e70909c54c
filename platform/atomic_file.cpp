/*
 * Replaces a file's contents by writing a temporary file beside it and renaming that over the
 * target, so a reader finds the old text or the new, not a mix. WriteFileAtomic first follows
 * symbolic links to the real file and clears leftovers of ended processes. It then writes, syncs,
 * closes and renames, in that order. An empty string means success; otherwise the string is the
 * message.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace platform {
namespace {

constexpr int kMaxLinks = 40;

std::string Reason(int err) { return std::strerror(err); }

std::string TempSuffix() {
    std::random_device rd;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", unsigned(rd()));
    // RemoveStaleTemporaries reads the process id back from this form, such as
    // ".tmp1234-0a1b2c3d", so the two must change together.
    return ".tmp" + std::to_string(::getpid()) + "-" + buf;
}

// Signal 0 delivers nothing and just tests for the process. Errors other than ESRCH, such as EPERM
// for another user's process, count as running.
bool ProcessRuns(long pid) {
    if (pid <= 0) return true;  // not ours to judge
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

bool ResolveWriteTarget(const std::string& path, std::string& target, std::string* error) {
    std::filesystem::path p = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        // A path that does not exist also ends the walk, so a dangling link resolves to the file
        // it names.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (links == kMaxLinks) {
            if (error) *error = "too many levels of symbolic links";
            return false;
        }
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) {
            if (error) *error = ec.message();
            return false;
        }
        // A relative link starts from its own folder: /a/b/save pointing to ../c/save gives
        // /a/b/../c/save.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    target = p.string();
    return true;
}

void RemoveStaleTemporaries(const std::string& target) {
    const std::filesystem::path t = target;
    const std::string prefix = t.filename().string() + ".tmp";
    std::filesystem::path dir = t.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<pid>-<random>", or "<pid>" as earlier versions named them: anything else is not ours.
        const char* digits = name.c_str() + prefix.size();
        char* stop = nullptr;
        // strtol reports overflow through errno, so an old value must be cleared first.
        errno = 0;
        const long pid = std::strtol(digits, &stop, 10);
        if (errno != 0 || stop == digits || (*stop != '-' && *stop != '\0')) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!ProcessRuns(pid)) ::unlink(it->path().c_str());
    }
}

std::string WriteFileAtomic(const std::string& path, const std::string& text, const AtomicWriteOptions& options) {
    std::string target;
    std::string why;
    if (!ResolveWriteTarget(path, target, &why)) return "cannot write " + path + ": " + why;
    // Renaming over a device or a FIFO would replace the node itself.
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return "cannot write " + path + ": not a regular file";

    RemoveStaleTemporaries(target);
    // Same folder as the target, because rename cannot cross file systems.
    const std::string tmp = target + TempSuffix();
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + path + ": " + Reason(errno);
    // Set explicitly because the umask can strip bits from the mode given to open.
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);  // the replacement keeps the file's mode
    auto fail = [&](const char* what, int err) {
        ::unlink(tmp.c_str());
        return std::string(what) + " " + path + ": " + Reason(err);
    };
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            return fail("cannot write", err);
        }
        p += n;
        left -= size_t(n);
    }
    // Without this sync, a power loss after the rename could leave the new name on incomplete
    // data.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot write", err);
    }
    if (::close(fd) != 0) return fail("cannot write", errno);
    // Leaves the temporary file in place and the target untouched.
    if (options.stopBeforeRename) return "stopped before rename";
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("cannot replace", errno);
    std::string dir = std::filesystem::path(target).parent_path().string();
    if (dir.empty()) dir = ".";
    // Syncing the folder makes the rename itself durable. Failure is ignored, as the new file is
    // already in place.
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return "";
}

}  // namespace platform
