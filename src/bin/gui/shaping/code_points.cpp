/*
 * Decodes UTF-8 in one pass, recording each code point's starting byte.
 */
#include "shaping/code_points.hpp"

#include "base/utf8.hpp"

namespace tarvok::gui {

CodePoints decode_utf8(std::string_view utf8) {
    CodePoints out;
    out.text.reserve(utf8.size());
    out.byte_of.reserve(utf8.size() + 1);
    for (std::size_t at = 0; at < utf8.size();) {
        // Noted before `next_code_point` moves `at`: "é/" gives 0, 2, then the closing 3.
        out.byte_of.push_back(static_cast<std::uint32_t>(at));
        out.text.push_back(next_code_point(utf8, at));
    }
    out.byte_of.push_back(static_cast<std::uint32_t>(utf8.size()));
    return out;
}

}  // namespace tarvok::gui
