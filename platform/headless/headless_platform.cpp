#include "platform/headless/headless_platform.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics.h"

#ifndef DOTPATH_DEFAULT_DATA_DIR
#define DOTPATH_DEFAULT_DATA_DIR ""
#endif

namespace headless {
namespace {

constexpr const char* kPrefPrefix = "dotpath-prefs-";

// Folders "dotpath-prefs-<pid>-XXXXXX" of runs that were killed before they could clean up.
void RemoveStalePrefFolders(const std::filesystem::path& temp) {
    std::error_code ec;
    std::filesystem::directory_iterator it(temp, ec), end;
    const std::string prefix = kPrefPrefix;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = name.c_str() + prefix.size();
        char* stop = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &stop, 10);
        if (errno != 0 || stop == digits || *stop != '-' || pid <= 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
}

}  // namespace

std::filesystem::path HeadlessPlatform::TempPrefPattern(long pid) {
    return std::filesystem::temp_directory_path() / (kPrefPrefix + std::to_string(pid) + "-XXXXXX");
}

HeadlessPlatform::HeadlessPlatform(platform::Engine& engine, std::string dataDir, std::string prefDir)
    : engine_(engine), prefDir_(std::move(prefDir)) {
    if (prefDir_.empty()) {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        RemoveStalePrefFolders(temp);
        std::string tmpl = TempPrefPattern(::getpid()).string();
        if (char* made = ::mkdtemp(tmpl.data())) {
            prefDir_ = made;
            ownsPrefDir_ = true;
        }
    }
    if (dataDir.empty()) dataDir = DOTPATH_DEFAULT_DATA_DIR;
    auto audio = std::make_unique<platform::SilentAudio>();
    audio_ = audio.get();
    services_.audio = std::move(audio);
    auto system = std::make_unique<platform::RecordingSystem>();
    system_ = system.get();
    services_.system = std::move(system);
    services_.OpenFolders(dataDir, prefDir_);
    services_.Install(engine_);
}

HeadlessPlatform::~HeadlessPlatform() {
    if (ownsPrefDir_) {
        std::error_code ec;
        std::filesystem::remove_all(prefDir_, ec);
    }
}

void HeadlessPlatform::Frame(double seconds) {
    services_.keyboard.BeginFrame();
    engine_.Tick(seconds);
}

platform::Vec2 HeadlessPlatform::WorldToScreen(platform::Vec2 world) const {
    if (auto* cam = platform::Camera::Main()) return cam->WorldToScreen({world.x, world.y, 0});
    return world;
}

void HeadlessPlatform::FingerDown(int id, platform::Vec2 world) {
    services_.touch.TouchBegan(id, WorldToScreen(world));
}
void HeadlessPlatform::FingerMove(int id, platform::Vec2 world) {
    services_.touch.TouchMoved(id, WorldToScreen(world));
}
void HeadlessPlatform::FingerUp(int id, platform::Vec2 world) { services_.touch.TouchEnded(id, WorldToScreen(world)); }

void HeadlessPlatform::TapKey(platform::Key key) {
    services_.keyboard.Press(key);
    services_.keyboard.Release(key);
}

bool HeadlessPlatform::TapButton(const std::string& objectName) {
    for (auto* b : engine_.FindObjectsOfType<platform::Button>()) {
        if (b->gameObject()->Name() != objectName) continue;
        auto* rect = b->gameObject()->GetComponent<platform::UIRect>();
        if (!rect) continue;
        auto r = rect->ScreenRect();
        platform::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        services_.touch.TouchBegan(99, c);
        services_.touch.TouchEnded(99, c);
        return true;
    }
    return false;
}

draw::DrawList HeadlessPlatform::BuildDrawList() const {
    draw::DrawList list;
    list.Build(engine_, services_.screen);
    return list;
}

}  // namespace headless
