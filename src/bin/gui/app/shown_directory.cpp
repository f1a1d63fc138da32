/*
 * Keeps the survey of the directory on screen, and holds back one being entered until it can be
 * drawn. begin_frame() numbers the states of the font, and the other methods compare the number
 * they last worked with to the current one, so that measuring, copying and asking are not repeated
 * within a generation. Both survey_of() and arrival() end in adopt(), which puts a new survey in
 * place.
 */
#include "app/shown_directory.hpp"

#include <imgui.h>

#include <utility>

namespace tarvok::gui {

ShownDirectory::ShownDirectory(GlyphAtlas* glyphs, std::shared_ptr<Wake> wake)
    : glyphs_(glyphs),
      pool_(std::make_shared<PartsPool>(SURVEY_PARTS_MOST)),
      surveys_(pool_, wake ? std::function<void()>([wake] { wake->ring(); }) : nullptr) {}

// A new generation whenever the widths measured with the font may have changed.
void ShownDirectory::begin_frame() {
    const std::uint64_t atlas = glyphs_ != nullptr ? glyphs_->rebuild_count() : 0;
    const float font_size = ImGui::GetFontSize();
    // Generations count from 1: the first call passes this test whatever the font, which leaves 0
    // free to mean "not yet" in the other generation fields.
    if (generation_ != 0 && atlas == generation_atlas_ && font_size == generation_font_size_) {
        return;
    }
    generation_atlas_ = atlas;
    generation_font_size_ = font_size;
    ++generation_;
}

const GlyphAdvances& ShownDirectory::advances() {
    // The reference handed out is to the member, whose contents are replaced at the first call in
    // a later generation.
    if (!advances_ || advances_copied_ != generation_) {
        advances_ = GlyphAdvances::current().owned();
        advances_copied_ = generation_;
    }
    return *advances_;
}

const DirectorySurvey& ShownDirectory::survey_of(const FileNode& directory) {
    const ChildList& children = directory.children;
    if (shown_ && surveyed_.watches(children)) {
        if (survey_checked_ == generation_) return *shown_;
        // A new generation need not cost a new survey: one that measures alike is stamped with the
        // generation, and later frames return above without comparing.
        if (shown_->measured_alike(GlyphAdvances::current())) {
            survey_checked_ = generation_;
            return *shown_;
        }
    }
    std::shared_ptr<const DirectorySurvey> survey;
    if (children.size() >= SURVEYED_APART_FROM) {
        survey = surveys_.find(children, GlyphAdvances::current());
    }
    if (!survey) {
        survey = std::make_shared<const DirectorySurvey>(
            survey_directory(children, GlyphAdvances::current(), *pool_));
    }
    adopt(children, std::move(survey));
    return *shown_;
}

void ShownDirectory::keep(const ChildList& children,
                          std::shared_ptr<const DirectorySurvey> survey) {
    surveys_.keep(children, std::move(survey));
}

void ShownDirectory::adopt(const ChildList& children,
                           std::shared_ptr<const DirectorySurvey> survey) {
    // The survey is read here and in the loop before it is moved into shown_, which leaves the
    // parameter null.
    note(survey->characters);
    for (const std::size_t i : survey->large_directories) {
        surveys_.ask_ahead(children[i].children, advances());
    }
    shown_ = std::move(survey);
    surveyed_ = children.watch();
    survey_checked_ = generation_;
}

void ShownDirectory::note(const CharSet& characters) {
    if (glyphs_ != nullptr) glyphs_->note(characters);
}

void ShownDirectory::head_for(FileNode directory) {
    arriving_ = std::move(directory);
    // No generation has this number once begin_frame() has run, so a new target is asked for even
    // in the generation that asked for the last one.
    arrival_asked_ = 0;
}

bool ShownDirectory::turn_back() {
    return std::exchange(arriving_, std::nullopt).has_value();
}

std::optional<FileNode> ShownDirectory::arrival() {
    if (!arriving_) return std::nullopt;
    const ChildList& children = arriving_->children;
    std::shared_ptr<const DirectorySurvey> survey;
    if (children.size() >= SURVEYED_APART_FROM) {
        survey = surveys_.find(children, GlyphAdvances::current());
        // Called frame after frame, this asks once per generation: asked in 3, later frames of 3
        // only look; in 4 it asks again with the new font.
        if (!survey && arrival_asked_ != generation_) {
            surveys_.ask(children, advances());
            arrival_asked_ = generation_;
        }
        if (survey) note(survey->characters);
        if (!survey || (glyphs_ != nullptr && glyphs_->needs_rebuild())) return std::nullopt;
    } else {
        survey = std::make_shared<const DirectorySurvey>(
            survey_directory(children, GlyphAdvances::current(), *pool_));
    }
    // Moving the node keeps its list where it is: the survey is of the list shown from now on.
    adopt(children, std::move(survey));
    // Moving alone would leave the optional engaged around an emptied node, and arriving() would
    // stay true.
    return std::exchange(arriving_, std::nullopt);
}

std::optional<FileNode> ShownDirectory::clear() {
    // Not even a look at the old lists from here: a check that briefly owned one could end up
    // freeing the rest of the tree on this thread.
    surveyed_ = ChildList::Watch{};
    surveys_.clear();
    shown_.reset();
    return std::exchange(arriving_, std::nullopt);
}

}  // namespace tarvok::gui
