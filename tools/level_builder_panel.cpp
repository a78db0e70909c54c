#include "tools/level_builder_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>
#include <vector>

#include "model/level.h"
#include "platform/data_folder.h"
#include "tools/board_framing.h"
#include "tools/panel_style.h"

namespace tools {

void DrawLevelBuilderPanel(LevelBuilder& b) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * kPanelFraction, io.DisplaySize.y));
    ImGui::Begin("Level curation", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);

    panel::Section("Level file");
    ImGui::TextWrapped("%s", b.FolderPath().c_str());
    // The picker lists the folder's level files when it opens.
    static std::vector<std::string> files;
    if (ImGui::BeginCombo("fileName", b.fileName.c_str())) {
        if (ImGui::IsWindowAppearing()) files = platform::DataFolder(b.FolderPath()).List(".json");
        for (const std::string& f : files)
            if (ImGui::Selectable(f.c_str(), f == b.fileName)) b.Open(f);
        ImGui::EndCombo();
    }
    if (!b.loadError.empty()) {
        panel::Error("Not read; saving is refused:");
        ImGui::PushTextWrapPos(0);
        panel::Error(b.loadError.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::BeginDisabled(!b.loadError.empty());
    if (ImGui::Button("SaveToFile (Return)")) b.SaveToFile();
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Reload")) b.Open(b.fileName);

    panel::Section("Levels");
    ImGui::Text("%d levels", b.LevelCount());
    if (const model::Level* level = b.Current()) {
        ImGui::Text("showing %d of %d", b.index + 1, b.LevelCount());
        ImGui::Text("%-18s %d x %d", "board", level->Width(), level->Height());
        ImGui::Text("%-18s %s", "difficulty", std::string(model::DifficultName(level->GetDifficult())).c_str());
        ImGui::Text("%-18s %d", "possibleSolutions", level->PossibleSolutions());
        ImGui::Text("%-18s %d", "minCurvesCount", level->MinCurvesCount());
        ImGui::Text("%-18s %d", "walls", level->GetWallCount());
    } else {
        ImGui::TextDisabled("No levels");
    }
    if (ImGui::Button("< PrevLevel")) b.PrevLevel();
    ImGui::SameLine();
    if (ImGui::Button("NextLevel >")) b.NextLevel();
    ImGui::SameLine();
    if (ImGui::Button("DeleteLevel")) b.DeleteLevel();
    bool visible = b.LineVisible();
    if (ImGui::Checkbox("solution line (Space)", &visible)) b.ToggleLine();

    panel::Section("Filters");
    ImGui::InputInt("minCurvesCount", &b.minCurvesCount);
    if (ImGui::Button("RemoveMinCurvesCount")) b.RemoveMinCurvesCount();
    ImGui::InputInt("maxSolutionCount", &b.maxSolutionCount);
    if (ImGui::Button("RemoveMaxSolutionCount")) b.RemoveMaxSolutionCount();

    panel::Section("Order");
    if (ImGui::Button("Sort")) b.Sort();
    ImGui::SameLine();
    if (ImGui::Button("SortByMinCurveAsc")) b.SortByMinCurveAsc();
    ImGui::SameLine();
    if (ImGui::Button("SortByMinCurveDesc")) b.SortByMinCurveDesc();

    panel::Section("Same solutions");
    if (ImGui::Button("ClearSameSolutions")) b.ClearSameSolutions();
    if (b.IsCleaning()) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "cleaning...");
    }

    ImGui::Spacing();
    ImGui::TextDisabled("Keys: Right, Left, Delete, Return, Space");
    ImGui::PopItemWidth();
    ImGui::End();
}

}  // namespace tools
