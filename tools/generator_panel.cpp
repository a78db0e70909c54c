/*
 * Draws the generator's window anew each frame, straight over the fields of a MazeGenerator:
 * inputs write into it, texts read from it and buttons call its operations, so little state is
 * kept here. Settings that a run depends on are disabled while one goes on. Saving and closing can
 * span several frames: a save may leave a pendingSave, one popup answers it, and another popup
 * waits through closeAfterSave until no run is going and nothing is pending. A click on a row of
 * the level tables sets or clears the generator's preview.
 */
#include "tools/generator_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "model/level.h"
#include "tools/batch/solver_bridge.h"
#include "tools/board_framing.h"
#include "tools/panel_style.h"

namespace tools {
namespace {

using panel::Section;

// A counter under the name of what it counts; the field it shows is named on hover.
void Counter(const char* name, long long value, const char* field, const char* meaning) {
    // The name is padded to 26 characters so the values start in one column; a longer name is not
    // cut, it pushes its value to the right.
    ImGui::Text("%-26s %lld", name, value);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s: %s", field, meaning);
}

// The field or operation a control stands for, in its tooltip.
void Tip(const char* name) {
    // Hover is asked of the item submitted last, so a Tip has to follow its control directly.
    // ImGui reports no hover for disabled items by default, so the tips of the run's settings stay
    // hidden while they are greyed out.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", name);
}

// The table's rows preview their level on the board when clicked.
void LevelTable(const char* id, const std::vector<model::Level>& levels, MazeGenerator& g) {
    if (levels.empty()) {
        ImGui::TextDisabled("none");
        return;
    }
    // BeginTable returns false when the table is clipped away, and EndTable must not be called
    // then, hence the plain return. The scroll flag needs the outer height of 160; the header row
    // frozen below relies on that scrolling.
    if (!ImGui::BeginTable(id, 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerV,
                           ImVec2(0, 160)))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("#");
    ImGui::TableSetupColumn("solutions");
    ImGui::TableSetupColumn("turns");
    ImGui::TableSetupColumn("walls");
    ImGui::TableHeadersRow();
    // The clipper submits just the rows in view, so a long list costs about one screenful per
    // frame. It works from a single row height, so the rows have to stay equally tall.
    ImGuiListClipper clipper;
    clipper.Begin(int(levels.size()));
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const model::Level& l = levels[size_t(i)];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // Cells are held by pointer, so this asks whether the row's level has the very same
            // cells as the preview. Another level with equal walls but its own cells is not
            // highlighted.
            const bool shown = g.preview && g.preview->Cells() == l.Cells();
            ImGui::PushID(i);
            if (ImGui::Selectable(std::to_string(i + 1).c_str(), shown, ImGuiSelectableFlags_SpanAllColumns)) {
                // A second click on the highlighted row takes the preview away again.
                if (shown)
                    g.preview.reset();
                else
                    g.Preview(l);
            }
            ImGui::PopID();
            ImGui::TableNextColumn();
            ImGui::Text("%d", l.PossibleSolutions());
            ImGui::TableNextColumn();
            ImGui::Text("%d", l.MinCurvesCount());
            ImGui::TableNextColumn();
            ImGui::Text("%d", l.GetWallCount());
        }
    ImGui::EndTable();
}

// Closing asked for while levels would be lost: save them first (through the question of a file
// that exists, if it comes to that), or close anyway.
bool closeAfterSave = false;

// Has to run every frame, not just when closing is asked for: the first part completes a close
// that waits for a save, the middle turns closeAsked into an open popup, and the rest draws that
// popup.
void CloseQuestion(MazeGenerator& g) {
    auto close = [&] {
        // Set before the quit is requested, so that whoever looks at closeConfirmed in answer to
        // the request finds it true.
        g.closeConfirmed = true;
        platform::Engine::Current().RequestQuit();
    };
    // Waits until the run has ended and no overwrite question is open. The flag is dropped before
    // the check, so if levels are still unsaved by then, for instance after a failed write, the
    // window stays open and closing has to be asked for again.
    if (closeAfterSave && !g.pendingSave && !g.IsGenerating()) {
        closeAfterSave = false;
        if (!g.HasUnsavedLevels()) close();
    }
    const char* title = "Levels not saved";
    // A request is used up once seen. While an overwrite question is pending this popup is not
    // opened, so the two modals do not compete.
    if (g.closeAsked) {
        g.closeAsked = false;
        if (!g.pendingSave) ImGui::OpenPopup(title);
    }
    // The pivot of 0.5, 0.5 puts the popup's middle, not its corner, on the viewport's centre.
    // ImGuiCond_Appearing does so just as it opens, so it can be dragged afterwards.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    if (g.IsGenerating())
        ImGui::Text("A run is going on; %zu levels accepted so far are not saved.", g.levels.size());
    else
        ImGui::Text("%zu accepted levels are not saved.", g.levels.size());
    if (ImGui::Button("Save them, then close")) {
        g.StopGenerating();
        // The run may still be winding down after the stop request. In that case nothing is saved
        // here, saved is false, and closeAfterSave leaves the close to a later frame.
        const bool saved = g.IsGenerating() ? false : g.SaveLevels();
        // A run saves as it ends; a file that exists asks first. Either way the window closes
        // once the levels are written.
        if (saved)
            close();
        else
            closeAfterSave = true;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Close without saving")) {
        close();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Asked when a save finds its file taken: replace it, write beside it, or keep the levels here.
void OverwriteQuestion(MazeGenerator& g) {
    if (!g.pendingSave) return;
    // Opened from the state and not from a button, so it appears however the pending save came
    // about. As long as pendingSave is set, a popup that was dismissed without an answer opens
    // again on the next frame.
    if (!ImGui::IsPopupOpen("Level file exists")) ImGui::OpenPopup("Level file exists");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal("Level file exists", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // A reference into pendingSave: do not read p after a ResolvePendingSave call below, since
        // answering the question may empty it.
        const auto& p = *g.pendingSave;
        ImGui::Text("%s already exists.", p.path.c_str());
        ImGui::Text("Save %zu levels:", p.world.Levels().size());
        // Just the last part of the free path goes on the button: out/a.json is offered as "as
        // a.json".
        if (ImGui::Button(("as " + std::filesystem::path(p.freePath).filename().string()).c_str())) {
            g.ResolvePendingSave(MazeGenerator::SaveChoice::NextFreeName);
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("over the old file")) {
            g.ResolvePendingSave(MazeGenerator::SaveChoice::Overwrite);
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("not now")) {
            // Putting the save off also gives up a close that waited for it; left set, the flag
            // could carry over to a later save and close the window then.
            closeAfterSave = false;
            g.ResolvePendingSave(MazeGenerator::SaveChoice::Cancel);
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

}  // namespace

void DrawGeneratorPanel(MazeGenerator& g) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // Place and size are set every frame, so the panel keeps its share of the width and the full
    // height when the window is resized.
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * kPanelFraction, io.DisplaySize.y));
    ImGui::Begin("Level generator", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    // Controls take 45% of the width, which leaves room for the labels ImGui draws to their right.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    // Read once, so the labels and disabled blocks of this frame agree with each other even when a
    // button below starts or stops a run.
    const bool running = g.IsGenerating();

    Section("Board");
    ImGui::BeginDisabled(running);
    ImGui::InputInt("Width", &g.width);
    Tip("width");
    ImGui::InputInt("Height", &g.height);
    Tip("height");
    ImGui::InputInt("Walls", &g.wallCount);
    Tip("wallCount");
    ImGui::EndDisabled();
    ImGui::TextDisabled("interior edges: %lld   file: %s", (long long)Grid::InteriorEdges(g.width, g.height),
                        g.FileName().c_str());
    if (std::string problem = g.CheckSettings(); !problem.empty()) {
        // A wrap position of 0 wraps at the window's right edge.
        ImGui::PushTextWrapPos(0);
        panel::Error(problem.c_str());
        ImGui::PopTextWrapPos();
    }

    Section("Solver");
    // The start cell stays editable during a run, unlike the settings in the disabled block below.
    ImGui::InputInt("Start row", &g.row);
    Tip("row: the start cell of Solve");
    ImGui::InputInt("Start column", &g.column);
    Tip("column");
    // A run's workers are given the settings when it starts.
    ImGui::BeginDisabled(running);
    ImGui::Checkbox("Link check", &g.withLinkCheck);
    Tip("withLinkCheck: prune paths that cut the board apart");
    // Combo works on an int, so the enum is copied out and cast back when the choice changes. The
    // order of the names must follow the values of solver::Method, because the index is cast as it
    // is.
    int method = int(g.method);
    const char* methods[] = {"enumerate", "frontier", "auto"};
    if (ImGui::Combo("Solver", &method, methods, 3)) g.method = solver::Method(method);
    ImGui::EndDisabled();

    Section("Run");
    ImGui::BeginDisabled(running);
    ImGui::InputInt("Fewest turns", &g.minCurvesAccepted);
    Tip("minCurvesAccepted: a level is kept when its best path has at least this many turns");
    ImGui::InputInt("Levels to make", &g.levelMaxCount);
    Tip("levelMaxCount");
    ImGui::Checkbox("Stop at that count", &g.stopIfMaxCountReached);
    Tip("stopIfMaxCountReached");
    ImGui::InputInt("Met in a row", &g.maxTestWithoutResult);
    Tip("maxTestWithoutResult: boards in a row already met that end the run");
    ImGui::Checkbox("Log levels as JSON", &g.printJson);
    Tip("printJson: after every solved board, the accepted levels so far go to the log");
    // Typed values are pulled into range at once: 0 or -3 becomes 1, and 5000 becomes 1024.
    if (ImGui::InputInt("Jobs", &g.jobs)) g.jobs = std::clamp(g.jobs, 1, 1024);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("boards solved at once, on as many threads; the levels are the same for any number");
    ImGui::SameLine();
    ImGui::TextDisabled("of %d cores", MazeGenerator::DefaultJobs());
    ImGui::Checkbox("Fixed seed", &g.fixedSeed);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "off: each run draws a new seed and shows it here; on: the run uses this seed, and the "
            "same seed and settings give the same levels (also as dotpath-generate --seed)");
    ImGui::SameLine();
    // Disabled blocks nest: the field is grey during a run or without a fixed seed, and the inner
    // block cannot enable what the outer one disables. Its value stays readable either way.
    ImGui::BeginDisabled(!g.fixedSeed);
    ImGui::InputScalar("Seed", ImGuiDataType_U64, &g.seed);
    ImGui::EndDisabled();
    ImGui::EndDisabled();

    Section("This run");
    Counter("boards generated", g.boardsCount, "boardsCount", "random boards made in this run");
    Counter("boards already met", g.alreadyMetCount, "alreadyMetCount",
            "boards dropped unsolved: a mirror image or turn of a recorded board");
    Counter("  in a row", g.tests, "tests", "boards since the last solved one; the run ends at maxTestWithoutResult");
    Counter("levels accepted", (long long)g.levels.size(), "levels", "solved boards with enough turns");
    Counter("boards discarded", (long long)g.discarded.size(), "discarded",
            "solved boards with no covering path or too few turns");
    if (g.stopIfMaxCountReached)
        ImGui::Text("%-26s %d of %d", "counted toward the limit", g.totalLevelsCount, g.levelMaxCount);
    else
        ImGui::Text("%-26s %d (no limit)", "counted toward the limit", g.totalLevelsCount);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "totalLevelsCount = levelsCount %d + discardedCount %d: accepted and discarded as "
            "counted when the current board was made; the run stops when it reaches "
            "levelMaxCount and stopIfMaxCountReached is set",
            g.levelsCount, g.discardedCount);

    // During a run: the last board its workers solved.
    Section(running ? "Last board solved" : "Current board");
    ImGui::Text("%-22s %llu", "solutions (directed)", (unsigned long long)g.solutions);
    ImGui::Text("%-22s %d", "solutions", StoredSolutions(g.solutions));
    Tip("possibleSolutions: the directed count halved, as the level file stores it");
    // Values from kNoCurves up mean that no turn count is known yet, so they are put into words
    // instead of printed as a number.
    if (g.minCurvesCount >= MazeGenerator::kNoCurves)
        ImGui::Text("%-22s none yet", "fewest turns");
    else
        ImGui::Text("%-22s %d", "fewest turns", g.minCurvesCount);
    Tip("minCurvesCount");
    ImGui::Text("%-22s %zu cells", "kept path", g.solution.size());
    Tip("solution");

    Section("Operations");
    ImGui::BeginDisabled(running);
    if (ImGui::Button("New board")) g.Generate();
    Tip("Generate");
    ImGui::SameLine();
    if (ImGui::Button("Solve from the start cell")) g.Solve();
    Tip("Solve");
    ImGui::BeginDisabled(g.IsSolving());
    if (ImGui::Button("Solve from every cell")) g.SolveAll();
    Tip("SolveAll");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Generate levels")) g.GenerateLevels(g.levelMaxCount);
    Tip("GenerateLevels");
    ImGui::EndDisabled();
    if (running) {
        ImGui::SameLine();
        // The button goes grey after the first press, since the run can go on for a while before
        // it ends.
        ImGui::BeginDisabled(g.StopRequested());
        if (ImGui::Button("Stop")) g.StopGenerating();
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("ends the run and saves the levels accepted so far");
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), g.StopRequested() ? "stopping..." : "running...");
    }

    Section("Save");
    ImGui::InputTextWithHint("Folder", "the data folder", &g.saveFolder);
    ImGui::BeginDisabled(g.levels.empty() && !running);
    if (ImGui::Button(running ? "Save levels so far" : "Save levels")) g.SaveLevels();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::TextDisabled("%zu levels to %s", g.levels.size(), g.FileName().c_str());
    if (!g.lastSaveError.empty())
        ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "Not saved: %s", g.lastSaveError.c_str());
    else if (!g.lastSavedPath.empty())
        ImGui::TextWrapped("Saved to %s", g.lastSavedPath.c_str());
    // Drawn before CloseQuestion, so that once an answer has cleared the pending save, a close
    // waiting for it can go through in the same frame.
    OverwriteQuestion(g);
    CloseQuestion(g);

    Section("Levels");
    if (g.preview) {
        ImGui::TextColored(ImVec4(0.55f, 0.75f, 1, 1), "Board: a level of the table, %d solutions, %d turns",
                           g.preview->PossibleSolutions(), g.preview->MinCurvesCount());
        if (ImGui::SmallButton(running ? "show the run's board" : "show the current board")) g.preview.reset();
    } else {
        ImGui::TextDisabled("Click a row to show its level on the board");
    }
    if (ImGui::CollapsingHeader("levels accepted", ImGuiTreeNodeFlags_DefaultOpen)) LevelTable("levels", g.levels, g);
    if (ImGui::CollapsingHeader("boards discarded")) LevelTable("discarded", g.discarded, g);
    ImGui::PopItemWidth();
    // End is due whatever Begin returned, so it must be reached on every path through this
    // function.
    ImGui::End();
}

}  // namespace tools
