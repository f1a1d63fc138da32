#include "text/entry_text.hpp"

#include <utility>

#include "base/utf8.hpp"
#include "text/icons.hpp"
#include "text/one_line.hpp"

namespace tarvok::gui {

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
