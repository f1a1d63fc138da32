#include "app/scan_app.hpp"

#include <imgui.h>
#include <toolkit_internals.hpp>

#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include "app/dropped_folder.hpp"
#include "app/export_message.hpp"
#include "app/scan_worker.hpp"
#include "platform/allocator_tuning.hpp"
#include "system/executor.hpp"
#include "text/entry_text.hpp"
#include "text/one_line.hpp"
#include "text/text_style.hpp"
#include "views/action_bar.hpp"
#include "views/message_window.hpp"
#include "views/status_screens.hpp"
#include "views/top_bar.hpp"
#include "widgets/access_widgets.hpp"
#include "widgets/theme.hpp"

namespace tarvok::gui {
namespace {

constexpr float TOP_BAR_HEIGHT = 72.0f;
constexpr float BOTTOM_BAR_HEIGHT = 40.0f;
// The panels lie on the window's own background, which is their colour: they paint none.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse |
                                         ImGuiWindowFlags_NoBackground;

// A fixed panel: a child region with its own padding that never scrolls.
bool begin_panel(const char* id, ImVec2 size, ImVec2 padding) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    const bool visible =
        ImGui::BeginChild(id, size, ImGuiChildFlags_AlwaysUseWindowPadding, PANEL_FLAGS);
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
                 PanelImage* treemap_image, Storage storage, std::shared_ptr<Wake> wake,
                 DesktopCommands desktop)
    : result_cache(wake),
      wake_(wake),
      pick_folder_(std::move(pick_folder)),
      glyphs_(glyphs),
      treemap_image_(treemap_image),
      storage_(std::move(storage), wake),
      desktop_(std::move(desktop)),
      desktop_outcomes_(std::make_shared<DesktopOutcomes>(wake)),
      shown_(glyphs, wake),
      progress_watch_(wake) {
    path_input = folder_.fill(std::move(start_folder));
}

void ScanApp::dropped(std::vector<std::string> paths) {
    dropped_ = std::move(paths);
}

void ScanApp::note(std::string_view text) {
    if (glyphs_ != nullptr) glyphs_->note(text);
}

void ScanApp::note_line(std::string_view name_or_path) {
    std::string buffer;
    note(one_line(name_or_path, buffer));
}

// Measured text widths and the treemap's painted labels hold the glyph advances and texture
// coordinates of the atlas they were made with; a rebuilt atlas moves glyphs and gives missing ones real widths.
void ScanApp::forget_stale_drawings() {
    if (glyphs_ == nullptr || glyphs_->rebuild_count() == atlas_generation_) return;
    atlas_generation_ = glyphs_->rebuild_count();
    result_cache = ResultCache{wake_};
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
    requests.dropped = std::exchange(dropped_, {});
    changing_ = false;
    // While storage is waited for, the keys are not heard (nor the mouse, see apply).
    focus_.begin_frame(!storage_.waiting());
    forget_stale_drawings();
    shown_.begin_frame();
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
        AccessGroup bar(AccessRole::Panel, {}, "top_bar");
        draw_top_bar(path_input, is_idle(), requests.top_bar, focus_);
    }
    ImGui::EndChild();
    panel_line(TOP_BAR_HEIGHT);
    ImGui::SetCursorPos({0.0f, TOP_BAR_HEIGHT + 1.0f});
    if (begin_panel("central", {0.0f, 0.0f}, {8.0f, 8.0f})) {
        AccessGroup central(AccessRole::Panel, {}, "central");
        draw_central(requests);
    }
    ImGui::EndChild();
    ImGui::End();

    apply(requests);
    focus_.end_frame();
}

void ScanApp::draw_central(FrameRequests& requests) {
    vertical_space(8.0f);
    std::lock_guard lock(shared_state->mutex);
    ScanState& state = shared_state->state;
    if (!std::holds_alternative<Scanning>(state)) progress_watch_.stop();
    if (std::holds_alternative<Idle>(state)) {
        draw_ready_screen();
    } else if (auto* scanning = std::get_if<Scanning>(&state)) {
        draw_progress(*scanning);
    } else if (auto* failed = std::get_if<Failed>(&state)) {
        note_line(failed->message);
        draw_failure_screen(failed->message, requests.reset_requested, focus_);
    } else {
        draw_finished(std::get<Finished>(state), requests);
    }
}

// The frames follow the scan while its count or path moves. A frame that finds both where the
// frame before left them asks for no more: the watch rings once they move again.
void ScanApp::draw_progress(const Scanning& scanning) {
    ProgressLook look = look_at(*scanning.progress);
    const bool moved = !last_progress_ || look != last_progress_->look;
    if (moved) {
        std::string text = current_path_text(look.current_path);
        last_progress_ = ShownProgress{look, std::move(text)};
    }
    note(last_progress_->path_text);
    const bool watched = progress_watch_.shown(scanning.progress, std::move(look));
    changing_ = moved || !watched;
    draw_scanning_screen(last_progress_->look.files_scanned, last_progress_->path_text);
}

void ScanApp::draw_finished(const Finished& finished, FrameRequests& requests) {
    if (!navigation_stack) {
        // The first frame of a result asks for its root; until the root is shown (after this
        // frame, or once a large one is surveyed and its characters are in the atlas), the
        // scan's last count stays up.
        if (!shown_.arriving()) {
            note_line(finished.root.path_text());
            requests.result_root = ResultRoot{finished.root, finished.root_survey};
        }
        if (last_progress_) {
            draw_scanning_screen(last_progress_->look.files_scanned, last_progress_->path_text);
        }
        ImGui::Dummy({0.0f, 0.0f});  // the panel may not end on the space left above
        return;
    }
    const std::string location_text = location_text_of(*navigation_stack);
    const bool can_go_up = navigation_stack->size() > 1;
    const FileNode& current = navigation_stack->back();
    selected_index = clamp_selection(current, selected_index);
    note_line(location_text);
    const DirectorySurvey& survey = shown_.survey_of(current);

    // The bottom bar takes its height first; the result area gets the rest above it.
    const float top = ImGui::GetCursorPosY();
    const float available = ImGui::GetContentRegionAvail().y;
    const float bar_y = top + available - BOTTOM_BAR_HEIGHT;
    panel_line(bar_y - 1.0f);
    ImGui::SetCursorPosY(bar_y);
    if (begin_panel("scan_bottom_bar", {0.0f, BOTTOM_BAR_HEIGHT}, {0.0f, 0.0f})) {
        AccessGroup bar(AccessRole::Panel, {}, "scan_bottom_bar");
        draw_action_bar(finished.root, requests.export_requested, requests.export_root,
                        requests.reset_requested, focus_);
    }
    ImGui::EndChild();

    ImGui::SetCursorPosY(top);
    const float result_height = available - BOTTOM_BAR_HEIGHT - ImGui::GetStyle().ItemSpacing.y;
    if (begin_panel("result_region", {0.0f, result_height}, {0.0f, 0.0f})) {
        AccessGroup region(AccessRole::Panel, {}, "result_region");
        draw_result_area(ResultView{current, survey, finished.root, finished.skipped_entries.size(),
                                    location_text, can_go_up},
                         selected_index, requests.navigation, result_cache, focus_, treemap_image_);
    }
    ImGui::EndChild();
    // Painting takes frames; a layout beside them rings the wake once it is done.
    const TreemapScene& treemap = result_cache.treemap;
    changing_ = changing_ || (treemap.unfinished() && (treemap.laid_out() || !wake_));
}

// A frame drawn while storage was waited for took no input: its requests are not applied, and
// nothing changes until the answer is in.
void ScanApp::apply(FrameRequests& requests) {
    const bool was_waiting = storage_.waiting();
    if (!was_waiting) {
        apply_requests(requests);
    } else if (auto answer = storage_.answer()) {
        take_answer(std::move(*answer));
    }
    if (auto failure = desktop_outcomes_->take_message()) status_message = std::move(*failure);
    show_message(!was_waiting);
    // The mouse reaches the next frame only when nothing is waited for.
    ImGuiIO& io = ImGui::GetIO();
    if (storage_.waiting()) {
        io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
    } else {
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
    }
    // What the other threads bring rings the wake; without one, only frames can find it.
    if (!wake_) changing_ = changing_ || storage_.waiting() || shown_.arriving();
}

void ScanApp::apply_requests(FrameRequests& requests) {
    if (requests.top_bar.path_edited) folder_.edited();
    if (!requests.dropped.empty()) take_drop(requests.dropped);
    if (requests.top_bar.browse_requested) browse();
    // On the entry selected in the frame, before navigation selects another.
    NavigationRequests& navigation = requests.navigation;
    if (navigation.copy_text) ImGui::SetClipboardText(navigation.copy_text->c_str());
    if (navigation.entry_command) run_on_selected(*navigation.entry_command);
    // Start Scan is offered only in Idle and Export CSV only with a result: never both at once.
    if (requests.top_bar.start_requested) {
        storage_.check_path(std::string(folder_.path_for(path_input)));
    }
    if (requests.export_requested && requests.export_root) {
        storage_.export_tree(std::move(*requests.export_root),
                             std::string(folder_.path_for(path_input)));
    }
    // A reset drops the navigation, and with it any directory the frame asked to enter.
    if (requests.reset_requested) {
        reset();
    } else {
        navigate(requests);
    }
    // A call answered at once is taken in this frame, as it was asked.
    if (auto answer = storage_.answer()) take_answer(std::move(*answer));
}

// The one way in and out of a directory. Go Up or Backspace leaves the directory shown, or
// turns back from one entered but still waiting for its survey (that counts as entered: going
// up returns to the one shown, and entering another replaces it). A double click or Enter on
// a directory, and the first frame of a result, head for a directory; once it can be shown it
// is entered, here, in this frame or a later one.
void ScanApp::navigate(FrameRequests& requests) {
    if (requests.result_root) {
        ResultRoot& result = *requests.result_root;
        if (result.survey) shown_.keep(result.root.children, std::move(result.survey));
        shown_.head_for(std::move(result.root));
    }
    NavigationRequests& navigation = requests.navigation;
    if (navigation.go_up_requested && navigation_stack) go_up();
    if (navigation.pending_navigation && navigation.pending_navigation->is_dir &&
        navigation_stack) {
        shown_.head_for(std::move(*navigation.pending_navigation));
    }
    if (auto arrived = shown_.arrival()) enter(std::move(*arrived));
}

// Shown from the next frame on.
void ScanApp::enter(FileNode directory) {
    changing_ = true;
    if (navigation_stack) {
        navigation_stack->push_back(std::move(directory));
    } else {
        navigation_stack.emplace(1, std::move(directory));
    }
    selected_index = 0;
    ++navigation_counts_.entered;
}

// The root is never left.
void ScanApp::go_up() {
    if (!shown_.turn_back() && navigation_stack->size() >= 2) navigation_stack->pop_back();
    selected_index = 0;
    ++navigation_counts_.left;
}

// What the answer brings is shown from the next frame on.
void ScanApp::take_answer(StorageWait::Answer answer) {
    changing_ = true;
    if (auto* checked = std::get_if<StorageWait::PathChecked>(&answer)) {
        if (checked->exists) {
            start_scan(checked->path);
        } else {
            status_message = "Path does not exist: " + shown_path(checked->path);
        }
    } else {
        status_message = export_message(std::get<StorageWait::Exported>(answer).outcome);
    }
}

// The message window takes the keyboard focus when it opens and gives it back when it closes;
// Escape closes it as OK does. Unless `heard`, it is only drawn.
void ScanApp::show_message(bool heard) {
    const bool was_open = std::exchange(message_open_, status_message.has_value());
    if (!status_message) return;
    if (!was_open) {
        focus_before_message_ = focus_.target();
        focus_.request(FocusStop::MessageOk, focus_.shown());
    }
    note(*status_message);
    const bool escaped = was_open && focus_.keys().escape;
    if ((!show_message_window(*status_message, focus_) && !escaped) || !heard) return;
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

// As Browse fills the field, ending an edit of it, which would keep the text typed; while a scan
// runs the field is left as it is.
void ScanApp::take_drop(const std::vector<std::string>& paths) {
    {
        std::lock_guard lock(shared_state->mutex);
        if (std::holds_alternative<Scanning>(shared_state->state)) return;
    }
    std::optional<std::string> folder = dropped_folder(paths);
    if (!folder) return;
    if (editing_text()) ImGui::ClearActiveID();
    path_input = folder_.fill(std::move(*folder));
}

// Open or show the selected entry; the desktop answers later, and only a failure is told.
void ScanApp::run_on_selected(EntryCommand command) {
    if (!navigation_stack) return;
    const ChildList& children = navigation_stack->back().children;
    if (selected_index >= children.size()) return;
    const FileNode& entry = children[selected_index];
    const bool open = command == EntryCommand::Open;
    const DesktopCommand& run = open ? desktop_.open : desktop_.show_in_file_manager;
    run(entry.path_text(),
        DesktopOutcomes::reply_to(desktop_outcomes_, open ? "Open" : show_in_file_manager_words(),
                                  display_path(entry)));
}

// `path` was found to exist.
void ScanApp::start_scan(const std::string& path) {
    auto progress = std::make_shared<ScanProgress>();
    auto finished_flag = std::make_shared<std::atomic<bool>>(false);
    ScanState previous;
    {
        std::lock_guard lock(shared_state->mutex);
        previous = std::exchange(shared_state->state, Scanning{progress, finished_flag});
    }
    if (start_scan_worker({path, progress, finished_flag, shared_state,
                           RootSurveyor{shown_.advances(), shown_.pool()}, wake_})) {
        // Without a worker nothing would ever leave Scanning; say why instead.
        std::lock_guard lock(shared_state->mutex);
        shared_state->state = Failed{std::string(SCAN_NOT_STARTED)};
    }
}

void ScanApp::reset() {
    ScanState previous;
    {
        std::lock_guard lock(shared_state->mutex);
        previous = std::exchange(shared_state->state, Idle{});
    }
    std::optional<FileNode> arriving = shown_.clear();
    // The old result and every copy of it go together, so the last owner frees the tree off
    // this thread, and then gives the memory back to the system. The views' cache stays here:
    // its draw buffers are ImGui allocations, whose bookkeeping belongs to this thread, and a
    // few large blocks free quickly. Reset with nullopt rather than {}: an empty optional made
    // only to be moved from is one GCC 14 cannot see is empty when it inlines its destructor.
    drop_apart(std::make_tuple(std::move(previous), std::exchange(navigation_stack, std::nullopt),
                               std::move(arriving)),
               give_back_free_memory);
    last_progress_.reset();
    result_cache = ResultCache{wake_};
    selected_index = 0;
}

}  // namespace tarvok::gui
