#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tree/file_node.hpp"

namespace tarvok::gui {

// One line of the details panel, in the style it is drawn with.
struct DetailLine {
    enum class Kind {
        Heading,    // heading style
        Title,      // heading style in the accent colour
        Row,        // strong `text` then plain `value` on one line
        Strong,     // strong label
        Path,       // monospace, yellow
        Plain,      // body text
        Hint,       // grey italics
        Space,      // `points` of vertical space
        Separator,  // horizontal line
    };
    Kind kind = Kind::Plain;
    std::string text;
    std::string value;
    float points = 0.0f;

    bool operator==(const DetailLine&) const = default;
};

// What the panel shows for the selection, the scan and the current directory.
std::vector<DetailLine> details_lines(const FileNode& current_directory, std::size_t selected_index,
                                      const FileNode& scanned_root, std::size_t skipped_count);

// The width the lines need for none of them to wrap, the path aside (it wraps in any width).
// The selection's name counts as `widest_name` points, the widest name of the directory, so that
// the width stays as the selection moves.
float details_width(const std::vector<DetailLine>& lines, float widest_name);

// The lines top to bottom, each wrapped at the panel's edge where it is wider: nothing is cut.
// The path can be selected with the pointer; returns the part of it selected, if any.
std::string draw_details_panel(const std::vector<DetailLine>& lines);

}  // namespace tarvok::gui
