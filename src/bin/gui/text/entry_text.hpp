#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.hpp"  // count_code_points, code_point_prefix
#include "shaping/font_chain.hpp"
#include "shaping/line_layout.hpp"
#include "tree/file_node.hpp"

namespace tarvok::gui {

// Longest name, in code points, that the tree view shows without cutting it.
inline constexpr std::size_t DISPLAY_NAME_LIMIT = 40;

inline constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";  // U+2026

// A name as the tree view lists it: cut to DISPLAY_NAME_LIMIT code points plus an ellipsis.
std::string display_name(std::string_view name);

// The name as the Name cell shows it after its icon: on one line, and cut as display_name cuts
// it, but between two clusters as `chain` shapes it (a mark stays with its letter, a conjunct
// whole); without a chain, between code points.
std::string shown_name(std::string_view name, const FontChain* chain, LineShaper& shaper);
// The same for a name whose whole line (one_line of it) is already laid out.
std::string shown_name(std::string_view name, const LineLayout& whole);

// "Directory" or "File".
std::string_view kind_text(bool is_dir);

// The icon that starts an entry's Name and Type cells.
const char* entry_icon(bool is_dir);

// What starts a Name cell: the icon and one space.
std::string name_cell_prefix(bool is_dir);

// Name cell: icon, one space, display name, on one line.
std::string name_cell_text(const FileNode& entry);

// Type cell: icon, one space, kind.
std::string type_cell_text(const FileNode& entry);

// An entry's full path as shown: anything that is not valid UTF-8 as U+FFFD, control characters
// as their pictures.
std::string display_path(const FileNode& entry);

}  // namespace tarvok::gui
