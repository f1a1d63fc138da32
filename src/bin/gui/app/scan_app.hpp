#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/folder_path.hpp"
#include "app/navigation.hpp"
#include "app/scan_state.hpp"
#include "platform/folder_picker.hpp"
#include "shell/panel_image.hpp"
#include "shell/window_content.hpp"
#include "survey/directory_survey.hpp"
#include "survey/survey_worker.hpp"
#include "text/glyph_advances.hpp"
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
// given and available, else drawn anew every frame.
//
// A directory is shown once it is surveyed (its widest cells measured, its characters in the
// atlas). A small one is surveyed on the spot. A large one is surveyed beside the frames: a
// scan's root by the scan's worker, the large subdirectories of the directory shown while it is
// shown, so that both are usually ready when they are to be shown; one that is not (or whose
// characters the atlas must gain first) waits, the frames meanwhile showing what they showed.
class ScanApp final : public WindowContent {
public:
    // `start_folder` is taken as bytes: the path field shows its display text.
    explicit ScanApp(std::string start_folder, FolderPicker pick_folder = pick_folder_native,
                     GlyphAtlas* glyphs = nullptr, PanelImage* treemap_image = nullptr);

    // One frame, between ImGui::NewFrame and ImGui::Render.
    void update() override;

    // While a scan runs its count and path move; a treemap is laid out and painted over
    // several frames. Nothing else on screen changes without input.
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
    [[nodiscard]] const DirectorySurvey* shown_survey() const { return shown_survey_.get(); }
    // Whether a directory waits for its survey before it is shown.
    [[nodiscard]] bool arriving() const { return arriving_.has_value(); }

private:
    struct FrameRequests {
        TopBarRequests top_bar;
        bool export_requested = false;
        std::optional<FileNode> export_root;
        bool reset_requested = false;
        NavigationRequests navigation;
    };

    [[nodiscard]] bool is_idle() const;
    void forget_stale_drawings();
    void note(std::string_view text);
    // A name or path, as drawn on one line.
    void note_line(std::string_view name_or_path);
    void refresh_advances();
    const GlyphAdvances& survey_advances();
    const DirectorySurvey& survey_shown(const FileNode& directory);
    void adopt_survey(const ChildList& children, std::shared_ptr<const DirectorySurvey> survey);
    void head_for(FileNode directory);
    void settle_arrival();
    void draw_central(FrameRequests& requests);
    void draw_finished(const Finished& finished, FrameRequests& requests);
    void apply(FrameRequests& requests);
    void show_message();
    void browse();
    void start_scan();
    void reset();

    FolderPicker pick_folder_;
    FolderPath folder_;
    GlyphAtlas* glyphs_;
    PanelImage* treemap_image_;
    KeyboardFocus focus_;
    // Where the keyboard focus was before the message window took it.
    std::optional<FocusStop> focus_before_message_;
    bool message_open_ = false;           // in the last frame
    std::uint64_t atlas_generation_ = 0;  // the atlas build the result cache was made with
    bool changing_ = false;               // of the last frame

    std::shared_ptr<PartsPool> survey_pool_;
    SurveyWorker surveys_;
    // Each rebuild of the atlas and each change of the font size starts a generation of the
    // frame's font; the survey thread measures with a copy of it, made once per generation.
    std::uint64_t advances_generation_ = 0;
    std::uint64_t advances_atlas_ = 0;
    float advances_font_size_ = 0.0f;
    std::optional<GlyphAdvances> advances_;
    std::uint64_t advances_copied_ = 0;  // the generation advances_ is of
    std::shared_ptr<const DirectorySurvey> shown_survey_;
    ChildList::Watch surveyed_;         // the children shown_survey_ is of
    std::uint64_t survey_checked_ = 0;  // the generation it was last found valid in
    // A directory to show once its survey is made and its characters are in the atlas.
    std::optional<FileNode> arriving_;
    std::uint64_t arrival_asked_ = 0;  // the generation its survey was asked with
    // What the scanning screen last showed, shown on until a large result can be.
    std::optional<std::pair<std::uint64_t, std::string>> last_progress_;
};

}  // namespace tarvok::gui
