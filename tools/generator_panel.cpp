#include "tools/generator_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "model/level.h"
#include "tools/board_framing.h"
#include "tools/panel_style.h"
#include "tools/solver_bridge.h"

namespace tools {
namespace {

using panel::Section;

void Counter(const char* name, long long value) { ImGui::Text("%-22s %lld", name, value); }

void LevelTable(const char* id, const std::vector<model::Level>& levels) {
    if (levels.empty()) {
        ImGui::TextDisabled("none");
        return;
    }
    if (!ImGui::BeginTable(id, 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerV,
                           ImVec2(0, 160)))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("#");
    ImGui::TableSetupColumn("solutions");
    ImGui::TableSetupColumn("turns");
    ImGui::TableSetupColumn("walls");
    ImGui::TableHeadersRow();
    ImGuiListClipper clipper;
    clipper.Begin(int(levels.size()));
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const model::Level& l = levels[size_t(i)];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", i + 1);
            ImGui::TableNextColumn();
            ImGui::Text("%d", l.PossibleSolutions());
            ImGui::TableNextColumn();
            ImGui::Text("%d", l.MinCurvesCount());
            ImGui::TableNextColumn();
            ImGui::Text("%d", l.GetWallCount());
        }
    ImGui::EndTable();
}

}  // namespace

void DrawGeneratorPanel(MazeGenerator& g) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * kPanelFraction, io.DisplaySize.y));
    ImGui::Begin("Level generator", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    const bool running = g.IsGenerating();

    Section("Board");
    ImGui::BeginDisabled(running);
    ImGui::InputInt("width", &g.width);
    ImGui::InputInt("height", &g.height);
    ImGui::InputInt("wallCount", &g.wallCount);
    ImGui::EndDisabled();
    ImGui::TextDisabled("interior edges: %lld   file: %s", (long long)Grid::InteriorEdges(g.width, g.height),
                        g.FileName().c_str());
    if (std::string problem = g.CheckSettings(); !problem.empty()) {
        ImGui::PushTextWrapPos(0);
        panel::Error(problem.c_str());
        ImGui::PopTextWrapPos();
    }

    Section("Solver");
    ImGui::InputInt("row", &g.row);
    ImGui::InputInt("column", &g.column);
    ImGui::Checkbox("withLinkCheck", &g.withLinkCheck);
    int method = int(g.method);
    const char* methods[] = {"enumerate", "frontier", "auto"};
    if (ImGui::Combo("solver", &method, methods, 3)) g.method = solver::Method(method);

    Section("Run");
    ImGui::BeginDisabled(running);
    ImGui::InputInt("minCurvesAccepted", &g.minCurvesAccepted);
    ImGui::InputInt("levelMaxCount", &g.levelMaxCount);
    ImGui::Checkbox("stopIfMaxCountReached", &g.stopIfMaxCountReached);
    ImGui::InputInt("maxTestWithoutResult", &g.maxTestWithoutResult);
    ImGui::Checkbox("printJson", &g.printJson);
    ImGui::EndDisabled();

    Section("Counters");
    Counter("tests", g.tests);
    Counter("levelsCount", g.levelsCount);
    Counter("discardedCount", g.discardedCount);
    Counter("totalLevelsCount", g.totalLevelsCount);
    Counter("levels (now)", (long long)g.levels.size());
    Counter("discarded (now)", (long long)g.discarded.size());
    Counter("boards already met", g.alreadyMetCount);
    Counter("boards generated", g.boardsCount);

    Section("Current board");
    ImGui::Text("%-22s %llu", "solutions (directed)", (unsigned long long)g.solutions);
    ImGui::Text("%-22s %d", "possibleSolutions", StoredSolutions(g.solutions));
    if (g.minCurvesCount >= MazeGenerator::kNoCurves)
        ImGui::Text("%-22s none yet", "minCurvesCount");
    else
        ImGui::Text("%-22s %d", "minCurvesCount", g.minCurvesCount);
    ImGui::Text("%-22s %zu cells", "solution", g.solution.size());

    Section("Operations");
    ImGui::BeginDisabled(running);
    if (ImGui::Button("Generate")) g.Generate();
    ImGui::SameLine();
    if (ImGui::Button("Solve")) g.Solve();
    ImGui::SameLine();
    ImGui::BeginDisabled(g.IsSolving());
    if (ImGui::Button("SolveAll")) g.SolveAll();
    ImGui::EndDisabled();
    if (ImGui::Button("GenerateLevels")) g.GenerateLevels(g.levelMaxCount);
    ImGui::EndDisabled();
    if (running) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "running...");
    }

    Section("Save");
    ImGui::InputTextWithHint("folder", "the data folder", &g.saveFolder);
    ImGui::BeginDisabled(running);
    if (ImGui::Button("Save levels")) g.SaveLevels();
    ImGui::EndDisabled();
    if (!g.lastSaveError.empty())
        ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "Not saved: %s", g.lastSaveError.c_str());
    else if (!g.lastSavedPath.empty())
        ImGui::TextWrapped("Saved to %s", g.lastSavedPath.c_str());

    if (ImGui::CollapsingHeader("levels")) LevelTable("levels", g.levels);
    if (ImGui::CollapsingHeader("discarded")) LevelTable("discarded", g.discarded);
    ImGui::PopItemWidth();
    ImGui::End();
}

}  // namespace tools
