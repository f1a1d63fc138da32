#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop_outcomes.hpp"
#include "app/folder_path.hpp"
#include "app/navigation.hpp"
#include "app/progress_watch.hpp"
#include "app/scan_state.hpp"
#include "app/shown_directory.hpp"
#include "app/storage_wait.hpp"
#include "platform/desktop.hpp"
#include "platform/folder_picker.hpp"
#include "shell/panel_image.hpp"
#include "shell/wake.hpp"
#include "shell/window_content.hpp"
#include "survey/directory_survey.hpp"
#include "text/glyph_atlas.hpp"
#include "tree/file_node.hpp"
#include "views/result_area.hpp"
#include "views/result_cache.hpp"
#include "views/top_bar.hpp"
#include "widgets/keyboard_focus.hpp"

namespace tarvok::gui {

// The application: lays out the whole window from its fields and the shared scan state once per
// frame, then applies what the user asked for during that frame. Needs an ImGui context with a
// built font atlas, nothing more. Text it shows is noted in `glyphs` when given, so that the
// window can add the characters the atlas lacks; the treemap is kept in `treemap_image` when
// given and available, else drawn anew every frame. The start check and the export are made on
// `storage`, off the frame's thread (storage_wait.hpp): while one waits, the frames show what
// they showed and take no input, and the window can be closed. The work done off the frame's
// thread (the scan, a check or export, a layout, a survey) rings `wake` when it has something
// new to show; given none, the application asks for frames for as long as it waits for that.
// The selected entry is opened and shown in the file manager through `desktop`, whose failures
// come back on other threads, ring `wake` and are told in the message window.
//
// Each frame, in this order: the layout, which only reads the state and notes requests; then
// apply(), the one place that changes the state. A directory is entered (a double click, Enter,
// the scanned root on the first frame of a result) and left (Go Up, Backspace) there only, by
// navigate(); the shown directory's survey and arrival are ShownDirectory's.
class ScanApp final : public WindowContent {
public:
    // `start_folder` is taken as bytes: the path field shows its display text.
    explicit ScanApp(std::string start_folder, FolderPicker pick_folder = pick_folder_native,
                     GlyphAtlas* glyphs = nullptr, PanelImage* treemap_image = nullptr,
                     Storage storage = system_storage(), std::shared_ptr<Wake> wake = nullptr,
                     DesktopCommands desktop = native_desktop_commands());

    // One frame, between ImGui::NewFrame and ImGui::Render.
    void update() override;

    // A folder dropped on the window (a file: its folder; several: the first) fills the path
    // field as Browse does, unless a scan runs; it never starts one.
    void dropped(std::vector<std::string> paths) override;

    // While a scan's count or path moves, a treemap is painted over several frames, or the
    // state changed after the layout (an answer taken, a directory entered). With no wake, also
    // while the scan runs at all, a treemap is laid out beside the frames, or a call on storage
    // or a large directory's survey is waited for. Nothing else on screen changes without input.
    [[nodiscard]] bool changing() const override { return changing_; }
    [[nodiscard]] ImU32 background() const override;

    std::string path_input;
    std::optional<std::string> status_message;
    // The scanned root and each directory entered below it; absent until a result is shown.
    std::optional<NavigationStack> navigation_stack;
    std::shared_ptr<SharedScanState> shared_state = std::make_shared<SharedScanState>();
    // Among the current directory's children; at or past their count nothing is selected.
    std::size_t selected_index = 0;
    ResultCache result_cache;

    // The survey of the directory shown; null until one is.
    [[nodiscard]] const DirectorySurvey* shown_survey() const { return shown_.survey(); }
    // Whether a directory waits for its survey before it is shown.
    [[nodiscard]] bool arriving() const { return shown_.arriving(); }
    // Whether the start check or an export is waited for.
    [[nodiscard]] bool waiting_on_storage() const { return storage_.waiting(); }
    // How often the one way into a directory and the one way out have been taken.
    [[nodiscard]] const NavigationCounts& navigation_counts() const { return navigation_counts_; }
    // What rings the wake while a scan's progress stands still.
    [[nodiscard]] const ProgressWatch& progress_watch() const { return progress_watch_; }

private:
    // The root of a result on its first frame, to be shown as the first directory.
    struct ResultRoot {
        FileNode root;
        std::shared_ptr<const DirectorySurvey> survey;
    };
    struct FrameRequests {
        TopBarRequests top_bar;
        bool export_requested = false;
        std::optional<FileNode> export_root;
        bool reset_requested = false;
        NavigationRequests navigation;
        std::optional<ResultRoot> result_root;
        std::vector<std::string> dropped;  // since the frame before
    };

    [[nodiscard]] bool is_idle() const;
    void forget_stale_drawings();
    void note(std::string_view text);
    // A name or path, as drawn on one line.
    void note_line(std::string_view name_or_path);
    void draw_central(FrameRequests& requests);
    void draw_progress(const Scanning& scanning);
    void draw_finished(const Finished& finished, FrameRequests& requests);
    void apply(FrameRequests& requests);
    void apply_requests(FrameRequests& requests);
    void navigate(FrameRequests& requests);
    void enter(FileNode directory);
    void go_up();
    void take_answer(StorageWait::Answer answer);
    void show_message(bool heard);
    void browse();
    void take_drop(const std::vector<std::string>& paths);
    void run_on_selected(EntryCommand command);
    void start_scan(const std::string& path);
    void reset();

    std::shared_ptr<Wake> wake_;
    FolderPicker pick_folder_;
    FolderPath folder_;
    GlyphAtlas* glyphs_;
    PanelImage* treemap_image_;
    StorageWait storage_;
    DesktopCommands desktop_;
    std::shared_ptr<DesktopOutcomes> desktop_outcomes_;
    std::vector<std::string> dropped_;  // since the last frame
    ShownDirectory shown_;
    NavigationCounts navigation_counts_;
    KeyboardFocus focus_;
    // Where the keyboard focus was before the message window took it.
    std::optional<FocusStop> focus_before_message_;
    bool message_open_ = false;           // in the last frame
    std::uint64_t atlas_generation_ = 0;  // the atlas build the result cache was made with
    bool changing_ = false;               // of the last frame
    ProgressWatch progress_watch_;
    // What the scanning screen last showed, shown on until a result can be.
    struct ShownProgress {
        ProgressLook look;
        std::string path_text;
    };
    std::optional<ShownProgress> last_progress_;
};

}  // namespace tarvok::gui
