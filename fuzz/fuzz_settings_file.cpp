// The input is a settings file on disk: its first byte picks what stands at the file's path (a
// regular file, a link to one, a link loop, a dangling link, a FIFO, a link to a FIFO, a folder),
// the rest is the file's content. Loading must neither hang nor throw; a save must never replace
// what is not a regular file, must keep links, and must leave no temporary file; whatever a save
// writes must read back clean.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/settings_store.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

enum Kind { kRegular, kLinkToRegular, kLinkLoop, kDangling, kFifo, kLinkToFifo, kFolder, kKinds };

struct Folder {
    Folder() {
        platform::log::SetQuiet(true);
        std::string pattern = (fs::temp_directory_path() / "dotpath-fuzz-settings-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void Clear(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

void Write(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    if (size == 0) return 0;
    const Kind kind = Kind(data[0] % kKinds);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const fs::path dir = folder.path;
    const fs::path file = dir / "settings.txt";
    const fs::path real = dir / "real.txt";
    Clear(dir);
    switch (kind) {
        case kRegular: Write(file, text); break;
        case kLinkToRegular:
            Write(real, text);
            fs::create_symlink("real.txt", file);
            break;
        case kLinkLoop: fs::create_symlink("settings.txt", file); break;
        case kDangling: fs::create_symlink("real.txt", file); break;
        case kFifo: Check(::mkfifo(file.c_str(), 0644) == 0); break;
        case kLinkToFifo:
            Check(::mkfifo(real.c_str(), 0644) == 0);
            fs::create_symlink("real.txt", file);
            break;
        case kFolder: fs::create_directory(file); break;
        case kKinds: break;
    }
    struct stat before {};
    Check(::lstat(file.c_str(), &before) == 0);

    platform::SettingsStore store(file);
    store.SetInt("k", 1);
    const bool saved = store.Save();

    struct stat after {};
    Check(::lstat(file.c_str(), &after) == 0);
    Check((after.st_mode & S_IFMT) == (before.st_mode & S_IFMT));  // links stay links, nodes stay nodes
    if (kind == kFifo || kind == kFolder || kind == kLinkToFifo || kind == kLinkLoop) {
        Check(!saved);
        Check(after.st_ino == before.st_ino);
    }
    if (kind == kRegular || kind == kLinkToRegular || kind == kDangling) {
        Check(saved);
        platform::SettingsStore again;
        Check(again.LoadFromText(Read(kind == kRegular ? file : real)));
        Check(again.GetInt("k") == 1);
    }
    for (const auto& entry : fs::directory_iterator(dir))
        Check(entry.path().filename().string().find(".tmp") == std::string::npos);
    return 0;
}
