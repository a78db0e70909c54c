#pragma once
// Small pieces shared by the tools' ImGui panels.
#include <imgui.h>

namespace tools::panel {

inline void Section(const char* title) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.55f, 0.75f, 1, 1), "%s", title);
    ImGui::Separator();
}

inline void Error(const char* text) { ImGui::TextColored(ImVec4(1, 0.45f, 0.45f, 1), "%s", text); }

}  // namespace tools::panel
