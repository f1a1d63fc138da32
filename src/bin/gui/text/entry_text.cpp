/*
 * Builds the texts shown for a tree entry. A name is cut by code points first, then joined to its
 * icon, and made one line last, so the limit applies to the name as stored.
 */
#include "text/entry_text.hpp"

#include <utility>

#include "base/utf8.hpp"
#include "text/icons.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {
namespace {

// Bytes 0x80 to 0xBF, whose top two bits are 10, continue a character begun earlier.
bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::size_t count_code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += is_continuation(byte) ? 0 : 1;
    return count;
}

std::size_t code_point_prefix(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(text[i])) continue;
        // Tested only on a byte that starts a character, so a cut never splits one: for a two-byte
        // letter followed by "a", a count of 1 returns 2.
        if (seen == count) return i;
        ++seen;
    }
    return text.size();
}

std::string display_name(std::string_view name) {
    const std::size_t cut = code_point_prefix(name, DISPLAY_NAME_LIMIT);
    if (cut == name.size()) return std::string(name);
    std::string out(name.substr(0, cut));
    out.append(ELLIPSIS);
    return out;
}

std::string_view kind_text(bool is_dir) {
    return is_dir ? "Directory" : "File";
}

const char* entry_icon(bool is_dir) {
    return is_dir ? icon::DIRECTORY : icon::FILE;
}

// CellWidth::fast_name_cell adds up these same pieces without building the text, so a change of
// layout here must be made there too.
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
