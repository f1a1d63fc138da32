/*
 * Builds the strings that stand for an entry on screen: its name, cells and path. Names are cut in
 * one of two ways, between code points or, where letters may combine, between shaped clusters.
 * Both shown_name overloads make that choice with the same test and differ only in where the
 * clusters come from.
 */
#include "text/entry_text.hpp"

#include <utility>

#include "base/utf8.hpp"
#include "shaping/code_points.hpp"
#include "shaping/cut_text.hpp"
#include "text/char_set.hpp"
#include "text/icons.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {

// A name of 40 code points comes back whole; one of 41 keeps its first 40 and gains the ellipsis.
std::string display_name(std::string_view name) {
    const std::size_t cut = code_point_prefix(name, DISPLAY_NAME_LIMIT);
    if (cut == name.size()) return std::string(name);
    std::string out(name.substr(0, cut));
    out.append(ELLIPSIS);
    return out;
}

namespace {

// Whether a name is cut at all, and whether clusters can matter where: ASCII's are code points.
bool cut_by_clusters(std::string_view name) {
    // Both conditions must hold before a name is worth shaping: a short name is never cut.
    return !drawn_glyph_by_glyph(name) && count_code_points(name) > DISPLAY_NAME_LIMIT;
}

// `clusters` must come from laying out this same `line`, or the cut would fall in the wrong place.
std::string cut_between(std::string line, const std::vector<std::uint32_t>& clusters) {
    line.resize(cluster_prefix(decode_utf8(line), clusters, DISPLAY_NAME_LIMIT));
    line.append(ELLIPSIS);
    return line;
}

}  // namespace

std::string shown_name(std::string_view name, const FontChain* chain, LineShaper& shaper) {
    if (chain == nullptr || !cut_by_clusters(name)) return one_line(display_name(name));
    // The whole line is shaped before the cut, so its clusters are those of the full name.
    std::string line = one_line(std::string(name));
    const LineLayout layout = shaper.lay_out(decode_utf8(line).text, *chain);
    return cut_between(std::move(line), layout.clusters);
}

std::string shown_name(std::string_view name, const LineLayout& whole) {
    if (!cut_by_clusters(name)) return one_line(display_name(name));
    return cut_between(one_line(std::string(name)), whole.clusters);
}

std::string_view kind_text(bool is_dir) {
    return is_dir ? "Directory" : "File";
}

const char* entry_icon(bool is_dir) {
    return is_dir ? icon::DIRECTORY : icon::FILE;
}

std::string name_cell_prefix(bool is_dir) {
    return std::string(entry_icon(is_dir)) + " ";
}

// Needs no font chain, so the name is always cut between code points here, unlike in shown_name.
std::string name_cell_text(const FileNode& entry) {
    std::string out = entry_icon(entry.is_dir);
    out.push_back(' ');
    out.append(display_name(entry.name));
    return one_line(std::move(out));
}

std::string type_cell_text(const FileNode& entry) {
    std::string out = entry_icon(entry.is_dir);
    out.push_back(' ');
    out.append(kind_text(entry.is_dir));
    return out;
}

std::string display_path(const FileNode& entry) {
    return one_line(to_utf8_lossy(entry.path_text()));
}

}  // namespace tarvok::gui
