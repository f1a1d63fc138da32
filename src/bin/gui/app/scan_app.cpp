#include "app/scan_app.hpp"

#include <imgui.h>

#include <mutex>
#include <tuple>
#include <utility>

#include "app/export_message.hpp"
#include "app/navigation.hpp"
#include "app/scan_worker.hpp"
#include "export/csv_export.hpp"
#include "platform/allocator_tuning.hpp"
#include "system/executor.hpp"
#include "system/file_system.hpp"
#include "text/one_line.hpp"
#include "text/text_style.hpp"
#include "views/action_bar.hpp"
#include "views/message_window.hpp"
#include "views/status_screens.hpp"
#include "views/top_bar.hpp"
#include "widgets/theme.hpp"

namespace tarvok::gui {
namespace {

constexpr float TOP_BAR_HEIGHT = 72.0f;
constexpr float BOTTOM_BAR_HEIGHT = 40.0f;
// The panels lie on the window's own background, which is their colour: they paint none.
constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
    ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoBackground;

// A fixed panel: a child region with its own padding that never scrolls.
bool begin_panel(const char* id, ImVec2 size, ImVec2 padding) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    const bool visible = ImGui::BeginChild(id, size, false, PANEL_FLAGS);
    ImGui::PopStyleVar();
    return visible;
}

// The separator line between two panels, across the current window's content width at the
// given height (window coordinates).
void panel_line(float y) {
    const ImVec2 origin = ImGui::GetWindowPos();
    const float left = origin.x + ImGui::GetWindowContentRegionMin().x;
    const float right = origin.x + ImGui::GetWindowContentRegionMax().x;
    ImGui::GetWindowDrawList()->AddLine({left, origin.y + y}, {right, origin.y + y},
                                        ImGui::GetColorU32(ImGuiCol_Separator));
}

}  // namespace

ScanApp::ScanApp(std::string start_folder, FolderPicker pick_folder, GlyphAtlas* glyphs,
                 PanelImage* treemap_image)
    : pick_folder_(std::move(pick_folder)),
      glyphs_(glyphs),
      treemap_image_(treemap_image),
      survey_pool_(std::make_shared<PartsPool>(SURVEY_PARTS_MOST)),
      surveys_(survey_pool_) {
    path_input = folder_.fill(std::move(start_folder));
}

void ScanApp::note(std::string_view text) {
    if (glyphs_ != nullptr) glyphs_->note(text);
}

void ScanApp::note_line(std::string_view name_or_path) {
    std::string buffer;
    note(one_line(name_or_path, buffer));
}

// A new generation whenever the widths measured with the font may have changed.
void ScanApp::refresh_advances() {
    const std::uint64_t atlas = glyphs_ != nullptr ? glyphs_->rebuild_count() : 0;
    const float font_size = ImGui::GetFontSize();
    if (advances_generation_ != 0 && atlas == advances_atlas_ && font_size == advances_font_size_) {
        return;
    }
    advances_atlas_ = atlas;
    advances_font_size_ = font_size;
    ++advances_generation_;
}

const GlyphAdvances& ScanApp::survey_advances() {
    if (!advances_ || advances_copied_ != advances_generation_) {
        advances_ = GlyphAdvances::current().owned();
        advances_copied_ = advances_generation_;
    }
    return *advances_;
}

// The shown directory's survey, checked again once per generation of the font. Where there is
// none the font still measures alike (a small directory; a large one after a change of scale),
// it is made here and now.
const DirectorySurvey& ScanApp::survey_shown(const FileNode& directory) {
    const ChildList& children = directory.children;
    if (shown_survey_ && surveyed_.watches(children)) {
        if (survey_checked_ == advances_generation_) return *shown_survey_;
        if (shown_survey_->measured_alike(GlyphAdvances::current())) {
            survey_checked_ = advances_generation_;
            return *shown_survey_;
        }
    }
    std::shared_ptr<const DirectorySurvey> survey;
    if (children.size() >= SURVEYED_APART_FROM) {
        survey = surveys_.find(children, GlyphAdvances::current());
    }
    if (!survey) {
        survey = std::make_shared<const DirectorySurvey>(
            survey_directory(children, GlyphAdvances::current(), *survey_pool_));
    }
    adopt_survey(children, std::move(survey));
    return *shown_survey_;
}

// Its characters go to the atlas, and its large subdirectories are surveyed ahead.
void ScanApp::adopt_survey(const ChildList& children,
                           std::shared_ptr<const DirectorySurvey> survey) {
    if (glyphs_ != nullptr) glyphs_->note(survey->characters);
    for (const std::size_t i : survey->large_directories) {
        surveys_.ask_ahead(children[i].children, survey_advances());
    }
    shown_survey_ = std::move(survey);
    surveyed_ = children.watch();
    survey_checked_ = advances_generation_;
}

// Shows `directory` (the scanned root, or one entered) as soon as it is surveyed; a small one
// at once.
void ScanApp::head_for(FileNode directory) {
    arriving_ = std::move(directory);
    arrival_asked_ = 0;
    settle_arrival();
}

// A large directory waits for its survey, then for the atlas to gain its characters; a rebuilt
// atlas can change the advances it was measured with, and then it is surveyed again.
void ScanApp::settle_arrival() {
    if (!arriving_) return;
    const ChildList& children = arriving_->children;
    std::shared_ptr<const DirectorySurvey> survey;
    if (children.size() >= SURVEYED_APART_FROM) {
        survey = surveys_.find(children, GlyphAdvances::current());
        if (!survey && arrival_asked_ != advances_generation_) {
            surveys_.ask(children, survey_advances());
            arrival_asked_ = advances_generation_;
        }
        if (survey && glyphs_ != nullptr) glyphs_->note(survey->characters);
        if (!survey || (glyphs_ != nullptr && glyphs_->needs_rebuild())) {
            changing_ = true;
            return;
        }
    }
    if (navigation_stack) {
        navigation_stack->push_back(std::move(*arriving_));
    } else {
        navigation_stack.emplace(1, std::move(*arriving_));
    }
    arriving_.reset();
    selected_index = 0;
    if (survey) adopt_survey(navigation_stack->back().children, std::move(survey));
}

// Measured text widths and recorded tiles hold the glyph advances and texture coordinates of
// the atlas they were made with; a rebuilt atlas moves glyphs and gives missing ones real widths.
void ScanApp::forget_stale_drawings() {
    if (glyphs_ == nullptr || glyphs_->rebuild_count() == atlas_generation_) return;
    atlas_generation_ = glyphs_->rebuild_count();
    result_cache = ResultCache{};
}

bool ScanApp::is_idle() const {
    std::lock_guard lock(shared_state->mutex);
    return std::holds_alternative<Idle>(shared_state->state);
}

ImU32 ScanApp::background() const {
    return PANEL_BACKGROUND;
}

void ScanApp::update() {
    FrameRequests requests;
    changing_ = false;
    focus_.begin_frame();
    forget_stale_drawings();
    refresh_advances();
    note(path_input);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // On the window as cleared, in background().
    ImGui::Begin("##main", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar(3);

    if (begin_panel("top_bar", {0.0f, TOP_BAR_HEIGHT}, {8.0f, 2.0f})) {
        draw_top_bar(path_input, is_idle(), requests.top_bar, focus_);
    }
    ImGui::EndChild();
    panel_line(TOP_BAR_HEIGHT);
    ImGui::SetCursorPos({0.0f, TOP_BAR_HEIGHT + 1.0f});
    if (begin_panel("central", {0.0f, 0.0f}, {8.0f, 8.0f})) draw_central(requests);
    ImGui::EndChild();
    ImGui::End();

    apply(requests);
    focus_.end_frame();
}

void ScanApp::draw_central(FrameRequests& requests) {
    vertical_space(8.0f);
    std::lock_guard lock(shared_state->mutex);
    ScanState& state = shared_state->state;
    if (std::holds_alternative<Idle>(state)) {
        draw_ready_screen();
    } else if (auto* scanning = std::get_if<Scanning>(&state)) {
        std::string path = current_path_text(*scanning->progress);
        changing_ = true;
        note(path);
        last_progress_.emplace(scanning->progress->files_scanned.load(), std::move(path));
        draw_scanning_screen(last_progress_->first, last_progress_->second);
    } else if (auto* failed = std::get_if<Failed>(&state)) {
        note_line(failed->message);
        draw_failure_screen(failed->message, requests.reset_requested, focus_);
    } else {
        draw_finished(std::get<Finished>(state), requests);
    }
}

void ScanApp::draw_finished(const Finished& finished, FrameRequests& requests) {
    if (!navigation_stack) {
        if (!arriving_) {
            note_line(finished.root.path_text());
            if (finished.root_survey) surveys_.keep(finished.root.children, finished.root_survey);
            head_for(finished.root);
        }
        // A large root the worker could not survey alike (the font changed during the scan, or
        // the atlas has to gain its characters first) waits; the scan's last count stays up.
        if (!navigation_stack) {
            if (last_progress_) draw_scanning_screen(last_progress_->first, last_progress_->second);
            changing_ = true;
            return;
        }
    }
    const std::string location_text = location_text_of(*navigation_stack);
    const bool can_go_up = navigation_stack->size() > 1;
    const FileNode& current = navigation_stack->back();
    selected_index = clamp_selection(current, selected_index);
    note_line(location_text);
    const DirectorySurvey& survey = survey_shown(current);

    // The bottom bar takes its height first; the result area gets the rest above it.
    const float top = ImGui::GetCursorPosY();
    const float available = ImGui::GetContentRegionAvail().y;
    const float bar_y = top + available - BOTTOM_BAR_HEIGHT;
    panel_line(bar_y - 1.0f);
    ImGui::SetCursorPosY(bar_y);
    if (begin_panel("scan_bottom_bar", {0.0f, BOTTOM_BAR_HEIGHT}, {0.0f, 0.0f})) {
        draw_action_bar(finished.root, requests.export_requested, requests.export_root,
                        requests.reset_requested, focus_);
    }
    ImGui::EndChild();

    ImGui::SetCursorPosY(top);
    const float result_height = available - BOTTOM_BAR_HEIGHT - ImGui::GetStyle().ItemSpacing.y;
    if (begin_panel("result_region", {0.0f, result_height}, {0.0f, 0.0f})) {
        draw_result_area(ResultView{current, survey, finished.root, finished.skipped_entries.size(),
                                    location_text, can_go_up},
                         selected_index, requests.navigation, result_cache, focus_, treemap_image_);
    }
    ImGui::EndChild();
    changing_ = changing_ || result_cache.treemap.unfinished();
}

void ScanApp::apply(FrameRequests& requests) {
    if (requests.top_bar.path_edited) folder_.edited();
    if (requests.top_bar.browse_requested) browse();
    if (requests.top_bar.start_requested) start_scan();
    if (requests.export_requested && requests.export_root) {
        status_message =
            export_message(export_csv(*requests.export_root, folder_.path_for(path_input)));
    }
    // A reset drops the navigation, and with it any directory the frame asked to enter.
    if (requests.reset_requested) {
        reset();
    } else if (navigation_stack) {
        // A directory entered but still waiting for its survey counts as entered: going up
        // returns to the one shown, and entering another replaces it.
        NavigationRequests& navigation = requests.navigation;
        if (navigation.go_up_requested && arriving_) {
            arriving_.reset();
            navigation.go_up_requested = false;
            selected_index = 0;
        }
        std::optional<FileNode> entered = std::exchange(navigation.pending_navigation, {});
        apply_navigation(*navigation_stack, selected_index, navigation);
        if (entered && entered->is_dir) head_for(std::move(*entered));
    }
    settle_arrival();
    show_message();
}

// The message window takes the keyboard focus when it opens and gives it back when it closes;
// Escape closes it as OK does.
void ScanApp::show_message() {
    const bool was_open = std::exchange(message_open_, status_message.has_value());
    if (!status_message) return;
    if (!was_open) {
        focus_before_message_ = focus_.target();
        focus_.request(FocusStop::MessageOk, focus_.shown());
    }
    note(*status_message);
    const bool escaped = was_open && focus_.keys().escape;
    if (!show_message_window(*status_message, focus_) && !escaped) return;
    status_message.reset();
    message_open_ = false;
    if (focus_before_message_) focus_.request(*focus_before_message_, focus_.shown());
}

// Blocks in the picker; a chosen folder replaces the path, and never starts a scan.
void ScanApp::browse() {
    std::optional<std::string> start;
    if (!path_input.empty()) start = std::string(folder_.path_for(path_input));
    if (auto chosen = pick_folder_(std::move(start))) path_input = folder_.fill(std::move(*chosen));
}

void ScanApp::start_scan() {
    const std::string path(folder_.path_for(path_input));
    if (!path_exists(path)) {
        status_message = "Path does not exist: " + shown_path(path);
        return;
    }
    auto progress = std::make_shared<ScanProgress>();
    auto finished_flag = std::make_shared<std::atomic<bool>>(false);
    ScanState previous;
    {
        std::lock_guard lock(shared_state->mutex);
        previous = std::exchange(shared_state->state, Scanning{progress, finished_flag});
    }
    auto error = start_scan_worker({path, progress, finished_flag, shared_state,
                                    RootSurveyor{survey_advances(), survey_pool_}});
    if (error) {
        // Without a worker nothing would ever leave Scanning; say why instead.
        std::lock_guard lock(shared_state->mutex);
        shared_state->state = Failed{"could not start the scan: " + *error};
    }
}

void ScanApp::reset() {
    ScanState previous;
    {
        std::lock_guard lock(shared_state->mutex);
        previous = std::exchange(shared_state->state, Idle{});
    }
    // Not even a look at the old lists from here: a check that briefly owned one could end up
    // freeing the rest of the tree on this thread.
    surveyed_ = ChildList::Watch{};
    // The old result and every copy of it go together, so the last owner frees the tree off
    // this thread, and then gives the memory back to the system. The views' cache stays here:
    // its draw buffers are ImGui allocations, whose bookkeeping belongs to this thread, and a
    // few large blocks free quickly.
    drop_apart(std::make_tuple(std::move(previous), std::exchange(navigation_stack, {}),
                               std::exchange(arriving_, {})),
               give_back_free_memory);
    surveys_.clear();
    shown_survey_.reset();
    last_progress_.reset();
    result_cache = ResultCache{};
    selected_index = 0;
}

}  // namespace tarvok::gui
