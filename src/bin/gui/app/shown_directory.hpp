#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/wake.hpp"
#include "survey/directory_survey.hpp"
#include "survey/survey_worker.hpp"
#include "system/executor.hpp"
#include "text/glyph_advances.hpp"
#include "text/glyph_atlas.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// The survey of the directory on screen (its widest cells measured, its characters in the
// atlas), and the directory the window is heading for until it can be shown.
//
// A directory is shown once it is surveyed. A small one is surveyed on the spot, on the frame's
// thread, as it is entered: its characters are noted before the first frame that draws it. A
// large one is surveyed beside the frames: a scan's root by the scan's worker, the
// large subdirectories of the directory shown while it is shown, so that both are usually
// ready when they are to be shown; one that is not (or whose characters the atlas must gain
// first) waits, the frames meanwhile showing what they showed.
//
// Each rebuild of the atlas and each change of the font size starts a generation of the
// frame's font; the survey thread measures with a copy of it, made once per generation.
//
// Used on the frame's thread only, each frame in this order:
//   1. begin_frame(), before the layout: starts a generation when the font measures anew.
//   2. During the layout: survey_of() for the directory drawn (the navigation's last entry).
//   3. After the layout, from the application's one way in and out of a directory: head_for()
//      a directory to show (the scanned root, or one entered), turn_back() from one not shown
//      yet, and arrival(), which hands over the directory headed for once it can be shown:
//      the caller then puts it on screen.
//   4. clear(), when the result is dropped.
// advances() is the font for work beside the frames (the survey thread, a scan's worker).
class ShownDirectory {
public:
    // Characters of surveyed names are noted in `glyphs` when given; `wake`, when given, is
    // rung as each survey made beside the frames is done.
    explicit ShownDirectory(GlyphAtlas* glyphs, std::shared_ptr<Wake> wake = nullptr);

    void begin_frame();

    // A copy of the frame's font that owns its table, made once per generation.
    const GlyphAdvances& advances();
    // The threads every survey is split over.
    [[nodiscard]] const std::shared_ptr<PartsPool>& pool() const { return pool_; }

    // The survey of `directory`, which is on screen, measured with the frame's font. Checked
    // again once per generation; where there is none the font still measures alike (a small
    // directory; a large one after a change of scale), it is made here and now.
    const DirectorySurvey& survey_of(const FileNode& directory);
    // The survey of the directory shown; null until one is.
    [[nodiscard]] const DirectorySurvey* survey() const { return shown_.get(); }

    // Keeps a survey made elsewhere: a scan's worker surveys the root it found.
    void keep(const ChildList& children, std::shared_ptr<const DirectorySurvey> survey);

    // Heads for `directory`, in place of any other directory headed for.
    void head_for(FileNode directory);
    [[nodiscard]] bool arriving() const { return arriving_.has_value(); }
    // Gives up the directory headed for; false when there was none.
    bool turn_back();
    // The directory headed for, surveyed, once it can be shown: at once when small; when large,
    // once its survey is made and its characters are in the atlas (a rebuilt atlas can change
    // the advances it was measured with, and then it is surveyed again). None meanwhile.
    std::optional<FileNode> arrival();

    // Forgets every survey and hands back the directory headed for, for the caller to free with
    // the rest of the result.
    std::optional<FileNode> clear();

private:
    // Its characters go to the atlas, and its large subdirectories are surveyed ahead.
    void adopt(const ChildList& children, std::shared_ptr<const DirectorySurvey> survey);
    void note(const CharSet& characters);

    GlyphAtlas* glyphs_;
    std::shared_ptr<PartsPool> pool_;
    SurveyWorker surveys_;
    std::uint64_t generation_ = 0;
    std::uint64_t generation_atlas_ = 0;  // the atlas build it began with
    float generation_font_size_ = 0.0f;
    std::optional<GlyphAdvances> advances_;
    std::uint64_t advances_copied_ = 0;  // the generation advances_ is of
    std::shared_ptr<const DirectorySurvey> shown_;
    ChildList::Watch surveyed_;         // the children shown_ is of
    std::uint64_t survey_checked_ = 0;  // the generation it was last found valid in
    std::optional<FileNode> arriving_;
    std::uint64_t arrival_asked_ = 0;  // the generation its survey was asked with
};

}  // namespace tarvok::gui
