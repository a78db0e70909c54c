/*
 * Draws the level curation tool's ImGui interface anew each frame: a side panel, a strip of
 * thumbnails and two modal questions. DrawLevelBuilderPanel is the entry, and its controls call
 * LevelBuilder, which owns the list, the index and the undo history; what is kept here is
 * interface state that must outlive a frame. A control that could lose unsaved work, or a removal
 * by threshold, only records the wish in pending or removal, and the question functions at the end
 * of the panel carry it out once answered. The strip and the curve set b.index themselves and then
 * call Display, and both take their grades from the cache in GradeOf.
 */
#include "tools/level_builder_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/level.h"
#include "platform/data_folder.h"
#include "tools/batch/level_grade.h"
#include "tools/batch/level_stats.h"
#include "tools/batch/solver_bridge.h"
#include "tools/board_framing.h"
#include "tools/panel_style.h"
#include "tools/world_sheet.h"

namespace tools {
namespace {

ImU32 U32(platform::Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// The sheet's drawing calls on an ImGui draw list, offset to a place in the window.
class ImGuiPainter : public sheet::Painter {
public:
    // The origin is in screen coordinates, as ImGui draw lists expect. The painter only borrows
    // the list, which belongs to the window being built, so make a new one each frame between that
    // window's Begin and End.
    ImGuiPainter(ImDrawList* list, ImVec2 origin) : list_(list), o_(origin) {}
    void Rect(float x, float y, float w, float h, platform::Color c) override {
        list_->AddRectFilled(At(x, y), At(x + w, y + h), U32(c));
    }
    void Circle(float cx, float cy, float r, platform::Color c) override {
        list_->AddCircleFilled(At(cx, cy), r, U32(c));
    }
    // The points are copied into ImGui's own vector type, each moved by the origin. The line stays
    // open: no segment joins the last point to the first.
    void Line(const std::vector<platform::Vec2>& points, float width, platform::Color c) override {
        std::vector<ImVec2> pts;
        pts.reserve(points.size());
        for (const auto& p : points) pts.push_back(At(p.x, p.y));
        list_->AddPolyline(pts.data(), int(pts.size()), U32(c), ImDrawFlags_None, width);
    }
    // The two unnamed parameters are ignored, so text comes out at the current font size whatever
    // the caller asks. Text is centred vertically in the box and not clipped. Centred text 40 wide
    // in a box at x 10 with width 100 starts at 10 + (100 - 40) / 2 = 40; text wider than the box
    // sticks out evenly on both sides.
    void Text(float x, float y, float w, float h, const std::string& text, float, platform::Color c,
              platform::TextAlign align, bool) override {
        // The panel's font is a bitmap font: sharp at its own size only.
        ImFont* font = ImGui::GetFont();
        const float size = ImGui::GetFontSize();
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
        float tx = x;
        if (align == platform::TextAlign::Center) tx = x + (w - extent.x) * 0.5f;
        if (align == platform::TextAlign::Right) tx = x + w - extent.x;
        list_->AddText(font, size, At(tx, y + (h - extent.y) * 0.5f), U32(c), text.c_str());
    }

private:
    ImVec2 At(float x, float y) const { return ImVec2(o_.x + x, o_.y + y); }
    ImDrawList* list_;
    ImVec2 o_;
};

// What waits for an answer about unsaved changes: closing the window, or opening another file.
struct Pending {
    // Closing wins when both are set: the answer is then carried out as a quit and the file name
    // is dropped.
    bool close = false;
    std::string open;  // a file of the folder to open; "" for none
};
// Kept outside the functions because the question stays up for many frames after the click that
// raised it.
Pending pending;

// Must run each frame inside the panel's window: ImGui derives a popup's identity from the current
// window and ID stack, so OpenPopup and BeginPopupModal have to be called at the same level.
void UnsavedQuestion(LevelBuilder& b) {
    if (b.closeAsked) {
        // The request moves from the builder into pending and its flag is cleared, so one attempt
        // to close raises the question once and Cancel really ends it.
        pending.close = true;
        b.closeAsked = false;
    }
    if (!pending.close && pending.open.empty()) return;
    const char* title = "Unsaved changes";
    // Opened only when not open yet, since this line is reached in each frame while an answer is
    // awaited.
    if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // EndPopup may be called only when BeginPopupModal returned true, hence the plain return here.
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("%s has changes that are not saved.", b.fileName.c_str());
    auto go = [&] {
        if (pending.close) {
            // Set before the quit is requested, because RequestClose lets the window close with
            // unsaved changes only when this flag is set.
            b.closeConfirmed = true;
            platform::Engine::Current().RequestQuit();
        } else {
            b.Open(pending.open);
        }
        // Cleared only after Open has returned: Open receives pending.open by reference, and
        // clearing it earlier would empty the name it is reading.
        pending = {};
        ImGui::CloseCurrentPopup();
    };
    if (ImGui::Button("Save, then go on")) {
        // When the save fails, pending and the popup stay as they are, so nothing is closed or
        // replaced and the designer can choose again.
        if (b.SaveToFile()) go();
    }
    ImGui::SameLine();
    if (ImGui::Button(pending.close ? "Close without saving" : "Drop the changes")) go();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        pending = {};
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// Save As: a path (relative paths are in the level file's folder); a file that exists is only
// replaced after a second click.
void SaveAsRow(LevelBuilder& b) {
    static std::string path;
    static std::string confirm;  // the path the designer has been warned of
    if (path.empty()) path = b.fileName;
    ImGui::InputText("##saveas", &path);
    ImGui::SameLine();
    // A bare name such as a.json lands in FolderPath; an absolute path is taken as it stands.
    const std::filesystem::path target = std::filesystem::path(path).is_absolute()
                                             ? std::filesystem::path(path)
                                             : std::filesystem::path(b.FolderPath()) / path;
    // With an error code, exists does not throw on a path it cannot examine but returns false. The
    // file now being edited does not count as existing here; that comparison is by text, so
    // another spelling of the same path counts as a different file.
    std::error_code ec;
    const bool exists = std::filesystem::exists(target, ec) && target.string() != b.FilePath();
    const bool warned = confirm == target.string();
    // The path was filled in above if it was empty, so it can be empty here only when the text
    // field was emptied in this very frame.
    ImGui::BeginDisabled(!b.loadError.empty() || path.empty());
    if (ImGui::Button(exists && warned ? "Replace it" : "Save As")) {
        if (exists && !warned) {
            confirm = target.string();
        } else if (b.SaveAsFile(target.string())) {
            confirm.clear();
            // SaveAsFile switches the tool to the new file, so the field follows with that file's
            // name.
            path = b.fileName;
        }
    }
    ImGui::EndDisabled();
    if (exists && warned)
        panel::Error("That file exists: click again to replace it.");
    else if (!warned)
        confirm.clear();
}

// Grades of the levels the window shows, by board: a level is graded again only when its walls
// change. The memory is dropped when it grows past a few thousand boards.
const solver::Grade& GradeOf(const model::Level& level) {
    // The returned reference lasts only until a later call clears the map; adding entries does not
    // move the others. Copy the grade if it must survive another call, as CurveSection does.
    static std::map<std::string, solver::Grade> known;
    const solver::Board board = BoardOf(level);
    // The size is part of the key because wall values alone need not tell boards apart: 2 x 6 and
    // 3 x 4 both have 12 cells.
    std::string key = std::to_string(board.width) + "x" + std::to_string(board.height) + ":";
    key.append(board.walls.begin(), board.walls.end());
    if (auto it = known.find(key); it != known.end()) return it->second;
    // Checked only on a miss, so known boards never cause a clear. The map can reach 4097 entries,
    // and the next new board then empties it before being graded.
    if (known.size() > 4096) known.clear();
    return known.emplace(std::move(key), solver::GradeBoard(board)).first->second;
}

// The strip of thumbnails under the board: every level, the one on show framed; a click shows it.
void ThumbnailStrip(LevelBuilder& b) {
    const ImGuiIO& io = ImGui::GetIO();
    // The smaller of the two ratios to a 720 x 1280 window: at 1440 x 1280 they are 2 and 1, so
    // the scale is 1. The strip height follows it but never drops below 90 pixels.
    const float scale = std::min(io.DisplaySize.x / 720.0f, io.DisplaySize.y / 1280.0f);
    const float height = std::max(90.0f, kStripHeight * scale);
    // The strip starts where the side panel ends; both use kPanelFraction, so they neither overlap
    // nor leave a gap.
    const float left = io.DisplaySize.x * kPanelFraction;
    ImGui::SetNextWindowPos(ImVec2(left, io.DisplaySize.y - height));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x - left, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 4));
    ImGui::Begin("Levels strip", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_HorizontalScrollbar |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_AlwaysHorizontalScrollbar);
    ImGui::PopStyleVar();
    const int n = b.LevelCount();
    const float tileH = ImGui::GetContentRegionAvail().y, tileW = tileH * 0.8f, gap = 6;
    const float step = tileW + gap;
    // The index the strip last scrolled to. Starting at -1 makes the first frame with levels bring
    // the current one into sight.
    static int followed = -1;
    if (n > 0) {
        // Reserves the width of the whole list, 86 * n for tiles 80 wide, so the scroll bar covers
        // levels whose tiles are not submitted below.
        ImGui::Dummy(ImVec2(step * float(n), tileH));
        // Keep the level on show in sight when it changes by another way than the strip.
        if (b.index != followed) {
            const float x = step * float(b.index), scroll = ImGui::GetScrollX(), w = ImGui::GetWindowWidth();
            // Scrolls only when the tile is not wholly in view, and then centres it: with a step
            // of 86, tiles of 80 and a window of 600, index 20 lies at 1720 and the scroll becomes
            // 1720 - 260 = 1460. ImGui applies it in the next frame, so this frame still draws at
            // the old scroll.
            if (x < scroll || x + tileW > scroll + w) ImGui::SetScrollX(std::max(0.0f, x - (w - tileW) * 0.5f));
            followed = b.index;
        }
        const ImVec2 origin = ImGui::GetWindowPos();
        const float scroll = ImGui::GetScrollX(), pad = ImGui::GetStyle().WindowPadding.x;
        // Only tiles in or next to the visible part are drawn and graded. With scroll 430, pad 8,
        // step 86 and width 600, first is int(422 / 86) = 4 and last is int(1030 / 86) + 1 = 12,
        // each then held within the list.
        const int first = std::max(0, int((scroll - pad) / step)),
                  last = std::min(n - 1, int((scroll + ImGui::GetWindowWidth()) / step) + 1);
        ImDrawList* list = ImGui::GetWindowDrawList();
        const float top = ImGui::GetStyle().WindowPadding.y;
        for (int i = first; i <= last; ++i) {
            // Draw lists know nothing of scrolling, so it is subtracted by hand here. SetCursorPos
            // below takes content coordinates and applies the scroll itself, which is why it gets
            // the position without the subtraction.
            const float x = pad + step * float(i) - scroll;
            ImGuiPainter painter(list, ImVec2(origin.x + x, origin.y + top));
            const model::Level& level = b.world.Levels()[size_t(i)];
            const solver::Grade& grade = GradeOf(level);
            sheet::DrawThumbnail(painter, level, i + 1, 0, 0, tileW, tileH, true, grade.grade);
            if (b.KnownToDisagree(level))
                list->AddRectFilled(ImVec2(origin.x + x + tileW - 14, origin.y + top + 2),
                                    ImVec2(origin.x + x + tileW - 2, origin.y + top + 14), IM_COL32(255, 90, 90, 255));
            if (i == b.index)
                list->AddRect(ImVec2(origin.x + x - 1, origin.y + top - 1),
                              ImVec2(origin.x + x + tileW + 1, origin.y + top + tileH + 1), U32(sheet::colors::kWall),
                              0, 0, 2);
            ImGui::SetCursorPos(ImVec2(pad + step * float(i), top));
            // All tiles share the button label "level"; the pushed index gives each its own ImGui
            // identity.
            ImGui::PushID(i);
            if (ImGui::InvisibleButton("level", ImVec2(tileW, tileH)) && i != b.index) {
                b.index = i;
                // Marks the clicked level as already followed, so the strip does not scroll under
                // the pointer in the next frame.
                followed = i;
                b.Display();
            }
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("level %d: %d solutions, %d turns, grade %s%s", i + 1, level.PossibleSolutions(),
                                  level.MinCurvesCount(), GradeLabel(grade.grade).c_str(),
                                  b.KnownToDisagree(level) ? "; the stored figures are not the solver's" : "");
            ImGui::PopID();
        }
    } else {
        ImGui::TextDisabled("No levels");
    }
    // End belongs to Begin whatever Begin returned, so both branches must reach it.
    ImGui::End();
}

// The world's difficulty curve, the level on show marked; a click shows the level under it.
void CurveSection(LevelBuilder& b) {
    const int n = b.LevelCount();
    if (n == 0) return;
    // The margins leave the plot itself 230 - 48 - 50 = 132 pixels high; its width follows the
    // panel.
    sheet::PlotLayout layout;
    layout.width = int(ImGui::GetContentRegionAvail().x);
    layout.height = 230;
    layout.left = 44;
    layout.right = 26;
    layout.top = 48;
    layout.bottom = 50;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGuiPainter painter(ImGui::GetWindowDrawList(), at);
    sheet::Grades grades;
    grades.reserve(size_t(n));
    // Pushed in list order, so grades[i] belongs to level i, and copied, because a later GradeOf
    // call may clear the cache.
    for (const model::Level& level : b.world.Levels()) grades.push_back(GradeOf(level));
    sheet::DrawPlot(painter, b.world, layout, &grades);
    const float x = layout.LevelX(b.index, n);
    painter.Rect(x - 1, layout.top, 2, float(layout.height) - layout.top - layout.bottom, sheet::colors::kWall);
    // Drawing through the painter leaves ImGui's cursor where it was, so this button lies exactly
    // over the plot, reserves its space in the panel and receives the clicks.
    if (ImGui::InvisibleButton("curve", ImVec2(float(layout.width), float(layout.height)))) {
        b.index = layout.LevelAt(ImGui::GetIO().MousePos.x - at.x, n);
        b.Display();
    }
    if (ImGui::IsItemHovered()) {
        // The mouse position is made relative to the plot's left edge first. The result indexes
        // the list and the grades unchecked, so LevelAt has to return 0 to n - 1 even over the
        // margins.
        const int i = layout.LevelAt(ImGui::GetIO().MousePos.x - at.x, n);
        const model::Level& l = b.world.Levels()[size_t(i)];
        ImGui::SetTooltip("level %d: %d solutions, %d turns, grade %s (score %d)", i + 1, l.PossibleSolutions(),
                          l.MinCurvesCount(), GradeLabel(grades[size_t(i)].grade).c_str(), grades[size_t(i)].score);
    }
}

// The field or operation a control stands for, in its tooltip.
void Tip(const char* name) {
    // Refers to the item submitted last, so call it directly after the control. The "%s" keeps a
    // percent sign in the text from being read as a format. Over a disabled control nothing shows.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", name);
}

// A removal by threshold says what it takes and asks before it acts.
struct Removal {
    // Has a meaning only while asked is true.
    bool minCurves = false;  // which one waits for an answer
    bool asked = false;
};
Removal removal;

void RemovalQuestion(LevelBuilder& b) {
    if (!removal.asked) return;
    const char* title = "Remove levels";
    if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // Counted anew each frame, so the number in the question matches the list and threshold as
    // they are now. The comparison is strict: with a threshold of 4, a level of 3 turns goes and
    // one of 4 stays.
    const int n = removal.minCurves ? b.MinCurvesRemovalCount() : b.MaxSolutionRemovalCount();
    if (removal.minCurves)
        ImGui::Text("Remove %d of %d levels, those with fewer than %d turns?", n, b.LevelCount(), b.minCurvesCount);
    else
        ImGui::Text("Remove %d of %d levels, those with more than %d solutions?", n, b.LevelCount(),
                    b.maxSolutionCount);
    ImGui::TextDisabled("Undo (Ctrl+Z) brings them back.");
    if (ImGui::Button("Remove them")) {
        if (removal.minCurves)
            b.RemoveMinCurvesCount();
        else
            b.RemoveMaxSolutionCount();
        removal = {};
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        removal = {};
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// Ctrl+Z undoes, Ctrl+Shift+Z (or Ctrl+Y) redoes, unless a text field has the keys.
void UndoKeys(LevelBuilder& b) {
    const ImGuiIO& io = ImGui::GetIO();
    // While a text field has the keyboard, Ctrl+Z belongs to the text being typed, not to the
    // list.
    if (!io.KeyCtrl || io.WantTextInput) return;
    // The false turns key repeat off: holding the keys takes back one step, not a run of them.
    // CanUndo and CanRedo are not asked here, so Undo and Redo are also called with an empty
    // history.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Z), false)) {
        if (io.KeyShift)
            b.Redo();
        else
            b.Undo();
    } else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Y), false)) {
        b.Redo();
    }
}

}  // namespace

// Call once per ImGui frame. The undo keys are handled first, so the controls below already show
// the list they leave behind.
void DrawLevelBuilderPanel(LevelBuilder& b) {
    UndoKeys(b);
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * kPanelFraction, io.DisplaySize.y));
    ImGui::Begin("Level curation", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);

    // Read once, so the title, the picker and Reload go by one answer for the whole frame; a save
    // made further down shows in the next frame.
    const bool dirty = b.Dirty();
    panel::Section(dirty ? "Level file - unsaved changes" : "Level file");
    ImGui::TextWrapped("%s", b.FolderPath().c_str());
    // The picker lists the folder's level files when it opens.
    static std::vector<std::string> files;
    const std::string shown = b.fileName + (dirty ? " *" : "");
    if (ImGui::BeginCombo("File", shown.c_str())) {
        // Inside BeginCombo the current window is the drop-down, which appears in one frame only,
        // so the folder is read once per opening rather than in each frame.
        if (ImGui::IsWindowAppearing()) files = platform::DataFolder(b.FolderPath()).List(".json");
        for (const std::string& f : files)
            if (ImGui::Selectable(f.c_str(), f == b.fileName)) {
                // With unsaved changes the choice only waits in pending, and UnsavedQuestion picks
                // it up at the end of this same frame. Choosing the file already open reads it
                // again.
                if (dirty)
                    pending.open = f;
                else
                    b.Open(f);
            }
        ImGui::EndCombo();
    }
    Tip("fileName");
    if (!b.loadError.empty()) {
        panel::Error("Not read; saving is refused:");
        ImGui::PushTextWrapPos(0);
        panel::Error(b.loadError.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::BeginDisabled(!b.loadError.empty());
    if (ImGui::Button("Save (Return)")) b.SaveToFile();
    Tip("SaveToFile");
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Reload")) {
        // Open gets the builder's own fileName by reference here, so it must not empty that field
        // before it has used the name.
        if (dirty)
            pending.open = b.fileName;
        else
            b.Open(b.fileName);
    }
    SaveAsRow(b);
    // The checkbox works on a copy, so a change goes through SetKeepFileOrder, which also stores
    // the setting.
    bool keep = b.keepFileOrder;
    if (ImGui::Checkbox("Keep the file's order when opening", &keep)) b.SetKeepFileOrder(keep);
    Tip(LevelBuilder::kKeepOrderKey);
    if (dirty)
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "* unsaved changes");
    else if (!b.lastSavedPath.empty())
        ImGui::TextWrapped("Saved to %s", b.lastSavedPath.c_str());

    ImGui::BeginDisabled(!b.CanUndo());
    if (ImGui::Button("Undo")) b.Undo();
    ImGui::EndDisabled();
    // Plain hovering ignores disabled items, so the flag is needed for the shortcut to show when
    // there is nothing to undo; the tooltip is then just "Ctrl+Z", without a name.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Ctrl+Z%s%s", b.CanUndo() ? ": " : "", b.UndoName().c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!b.CanRedo());
    if (ImGui::Button("Redo")) b.Redo();
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Ctrl+Shift+Z%s%s", b.CanRedo() ? ": " : "", b.RedoName().c_str());

    panel::Section("Levels");
    ImGui::Text("%d levels", b.LevelCount());
    // The pointer is good only while the list is unchanged, so the buttons that edit, delete or
    // step come after its last use.
    if (const model::Level* level = b.Current()) {
        const LevelBuilder::Solved* solved = b.ShownSolved();
        ImGui::Text("showing %d of %d", b.index + 1, b.LevelCount());
        auto row = [](const char* label, const char* field, int value) {
            ImGui::Text("%-20s %d", label, value);
            Tip(field);
        };
        ImGui::Text("%-20s %d x %d", "Board", level->Width(), level->Height());
        Tip("width, height");
        ImGui::Text("%-20s %s", "Difficulty", DifficultyWords(level->GetDifficult()));
        // The temporary string lives until the end of this statement, long enough for Tip to show
        // it.
        Tip(std::string(model::DifficultName(level->GetDifficult())).c_str());
        row("Solutions", "possibleSolutions", level->PossibleSolutions());
        row("Fewest turns", "minCurvesCount", level->MinCurvesCount());
        row("Walls", "walls (half the wall flags)", level->GetWallCount());
        const solver::Grade grade = GradeOf(*level);
        ImGui::Text("%-20s %s (%s)", "Grade", GradeLabel(grade.grade).c_str(), solver::GradeWord(grade.grade));
        Tip("the techniques a person needs, computed from the walls; not stored");
        row("  Score", "grade * 1000 + work within the grade", grade.score);
        // The comparison counts only when the solver ran without an error, so error is tested
        // before agrees.
        if (solved && solved->error.empty() && !solved->agrees) {
            panel::Error("The stored figures are not the solver's:");
            ImGui::Text("  solver: %d solutions, %d turns", solved->figures.possibleSolutions,
                        solved->figures.minCurvesCount);
            if (ImGui::Button("Solve and store")) b.SolveAndStore();
            Tip("writes the solver's count, turns and path over the stored ones");
        }
        if (solved) {
            if (!solved->error.empty()) {
                panel::Error(solved->error.c_str());
            } else {
                // The cast makes the 64-bit count match %llu on platforms where uint64_t is
                // another type.
                ImGui::Text("%-20s %llu%s", "Solver: directed", (unsigned long long)solved->directedCount,
                            solved->saturated ? " (capped)" : "");
                Tip("every covering path counted from both ends");
                ImGui::Text("%-20s %d", "  fewest turns", solved->minTurns);
                if (!solved->atFewestTurns.empty())
                    ImGui::Text("%-20s %s", "  paths with them", solved->atFewestTurns.c_str());
                else
                    ImGui::TextDisabled("  (paths at fewest turns: not counted)");
            }
        } else if (ImGui::SmallButton("Solve this level")) {
            // Reached when no result is held for this level. Boards over kCheckOnShowCells are not
            // solved on showing, so an 11 x 11 board with its 121 cells waits for this button.
            b.SolveShown();
        }
    } else {
        ImGui::TextDisabled("No levels");
    }
    if (ImGui::Button("< Previous")) b.PrevLevel();
    Tip("PrevLevel (Left)");
    ImGui::SameLine();
    if (ImGui::Button("Next >")) b.NextLevel();
    Tip("NextLevel (Right)");
    ImGui::SameLine();
    if (ImGui::Button("Delete")) b.DeleteLevel();
    Tip("DeleteLevel (Delete)");
    // A copy again: ToggleLine flips the builder's own state, and the next frame reads it back.
    bool visible = b.LineVisible();
    if (ImGui::Checkbox("Solution line (Space)", &visible)) b.ToggleLine();
    Tip("line");

    panel::Section("Edit");
    ImGui::TextWrapped("Click between two dots to put a wall there or take it away.");
    // Static, so the typed size survives between frames. The field takes any integer, zero and
    // negative included, and hands it to NewLevel as it is.
    static int newSize[2] = {5, 5};
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 8);
    ImGui::InputInt2("width x height", newSize);
    if (ImGui::Button("New level")) b.NewLevel(newSize[0], newSize[1]);
    Tip("an open board of that size after the level on show");
    ImGui::SameLine();
    ImGui::BeginDisabled(b.LevelCount() == 0);
    if (ImGui::Button("Duplicate level")) b.DuplicateLevel();
    ImGui::EndDisabled();

    panel::Section("Filters");
    ImGui::InputInt("##minCurves", &b.minCurvesCount);
    Tip("minCurvesCount");
    ImGui::SameLine();
    ImGui::Text("turns");
    // Removes nothing yet: it records which removal is meant, and RemovalQuestion asks further
    // down in the same frame.
    if (ImGui::Button("Remove levels with fewer turns than that")) removal = {.minCurves = true, .asked = true};
    // The count is worked out only while the pointer is on the button.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("RemoveMinCurvesCount: takes %d levels", b.MinCurvesRemovalCount());
    ImGui::InputInt("##maxSolutions", &b.maxSolutionCount);
    Tip("maxSolutionCount");
    ImGui::SameLine();
    ImGui::Text("solutions");
    if (ImGui::Button("Remove levels with more solutions than that")) removal = {.minCurves = false, .asked = true};
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("RemoveMaxSolutionCount: takes %d levels", b.MaxSolutionRemovalCount());

    panel::Section("Order");
    if (ImGui::Button("Natural order")) b.Sort();
    Tip("Sort: smaller boards, fewer walls, more solutions first");
    ImGui::SameLine();
    if (ImGui::Button("Fewest turns first")) b.SortByMinCurveAsc();
    Tip("SortByMinCurveAsc");
    if (ImGui::Button("Most turns first")) b.SortByMinCurveDesc();
    Tip("SortByMinCurveDesc");

    panel::Section("Same solutions");
    if (ImGui::Button("Remove repeated solutions")) b.ClearSameSolutions();
    Tip("ClearSameSolutions: of levels whose solutions are the same up to mirror images, turns and direction, the "
        "one with the most turns stays");
    // Cleaning is spread over frames, so the panel goes on drawing and shows this note until it
    // ends.
    if (b.IsCleaning()) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "cleaning...");
    }

    // The curve needs a grade for each level in the list, and that work is done only while the
    // header is open.
    if (ImGui::CollapsingHeader("Difficulty curve")) CurveSection(b);

    ImGui::Spacing();
    ImGui::TextDisabled("Keys: Right, Left, Delete, Return, Space; Ctrl+Z, Ctrl+Shift+Z");
    ImGui::PopItemWidth();
    // Both questions stand after the controls, to see what was clicked in this frame, and before
    // End, because their popups belong to this window.
    UnsavedQuestion(b);
    RemovalQuestion(b);
    ImGui::End();
    // The strip is a window of its own, so it comes after End; drawn last, it also follows an
    // index changed by the panel in this frame.
    ThumbnailStrip(b);
}

}  // namespace tools
