#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "system/executor.hpp"
#include "text/char_set.hpp"
#include "text/glyph_advances.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// From this many entries on, a directory is surveyed on a thread of its own before it is shown;
// a smaller one takes well under a millisecond, on the frame's thread.
inline constexpr std::size_t SURVEYED_APART_FROM = std::size_t{1} << 14;
// The most parts a survey is split into; a pool of this many threads serves every survey.
inline constexpr std::size_t SURVEY_PARTS_MOST = 8;

// What showing a directory's entries takes beyond the entries themselves: the widest Name and
// Size cells, measured with one font at one size, and the characters of its names beyond
// printable ASCII, which the glyph atlas must hold to draw them. Made in one pass over the names
// (survey_directory), on any thread the advances can be read on; the widths hold for as long as
// the font measures those characters alike (measured_alike), across atlas rebuilds that only
// add other characters.
struct DirectorySurvey {
    float widest_name = 0.0f;
    float widest_size = 0.0f;
    // Of the whole names as drawn on one line, as the tree view, the details and tooltips show
    // them.
    CharSet characters;
    // Positions of the child directories of SURVEYED_APART_FROM entries or more, in list order:
    // the ones worth surveying before the user enters one.
    std::vector<std::size_t> large_directories;
    // The advance of every character the widths depend on, in the order measured_alike reads them.
    std::vector<float> measured_with;
    // The fonts names beyond printable ASCII were laid out with, where they are drawn shaped.
    std::shared_ptr<const FontChain> shaped_with;

    // Whether `advances` give every character the widths depend on the advance it had when they
    // were measured, and shape with the same fonts, so that the widths are still exact.
    [[nodiscard]] bool measured_alike(const GlyphAdvances& advances) const;
};

// On the frame's thread, a large directory split over the cores, its parts run on `pool`.
DirectorySurvey survey_directory(const ChildList& children, const GlyphAdvances& advances,
                                 PartsPool& pool);
// Beside the frames: over all cores but one, which the frames need.
DirectorySurvey survey_beside_frames(const ChildList& children, const GlyphAdvances& advances,
                                     PartsPool& pool);

}  // namespace tarvok::gui
