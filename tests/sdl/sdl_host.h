#pragma once
// An engine on the real platform for tests: the dummy video driver and the software renderer
// (set by the test runner's environment), settings in a fresh temporary folder.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdl/sdl_platform.h"

namespace sdl_test {

class SdlHost {
public:
    // The window is hidden unless `show`; `setUp` runs before Init (to set the platform's hooks).
    explicit SdlHost(platform::Options options = {}, sdl::WindowConfig window = {}, bool show = false,
                     const std::function<void(sdl::SdlPlatform&)>& setUp = {})
        : engine_(std::make_unique<platform::Engine>()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "dotpath-sdl-XXXXXX").string();
        prefDir_ = mkdtemp(pattern.data());
        if (options.prefDir.empty()) options.prefDir = prefDir_;
        if (options.dataDir.empty()) options.dataDir = DOTPATH_BUILD_DATA_DIR;
        window.hidden = !show;
        platform_ = std::make_unique<sdl::SdlPlatform>(*engine_);
        if (setUp) setUp(*platform_);
        ok_ = platform_->Init(options, window);
    }
    ~SdlHost() {
        platform_->Shutdown();
        engine_.reset();  // before the services it may still reach
        platform_.reset();
        std::error_code ec;
        std::filesystem::remove_all(prefDir_, ec);
    }
    bool Ok() const { return ok_; }
    platform::Engine& Engine() { return *engine_; }
    sdl::SdlPlatform& Platform() { return *platform_; }
    // Registers a scene made by `build` and loads it.
    bool Show(platform::SceneBuilder build) {
        engine_->RegisterScene("Test" + std::to_string(engine_->SceneCount()), std::move(build));
        return engine_->LoadSceneNow(engine_->SceneNameAt(engine_->SceneCount() - 1));
    }

private:
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<sdl::SdlPlatform> platform_;
    std::string prefDir_;
    bool ok_ = false;
};

}  // namespace sdl_test
