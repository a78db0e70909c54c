#include "app/my_analytics_event_manager.h"
#include "app/my_application.h"
#include "build_secrets.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

void BuildSplash(platform::Scene& scene) {
    ui::MakeCamera(scene);
    // The application object lives for the whole run; the analytics sender with it.
    platform::GameObject* application = scene.CreateObject("Application");
    auto* app = application->AddComponent<app::MyApplication>();
    app->password = build_secrets::kPrefsPassword;
    app->salt = build_secrets::kPrefsSalt;
    application->AddComponent<app::MyAnalyticsEventManager>();
    application->AddComponent<app::DontDestroy>();

    // On screen for a single frame: the game's name on its backdrop.
    platform::GameObject* canvas = ui::MakeCanvasRoot(scene);
    ui::MakePanel(scene, canvas, "Backdrop", {.size = {ui::kFill, ui::kFill}}, ui::colors::kBackground, 0, false);
    ui::MakeLabel(scene, canvas, "Title", "dotpath", {.anchor = {0.5f, 0.45f}, .size = {600, 140}}, ui::kTitleFont,
                  ui::colors::kText, platform::TextAlign::Center, true);
}

}  // namespace scenes
