#include "text/one_line.hpp"

#include <algorithm>

namespace tarvok::gui {
namespace {

bool is_control(char c) {
    return control_picture(static_cast<unsigned char>(c)) != 0;
}

// Control bytes never occur inside a multi-byte UTF-8 sequence, so bytes are replaced one by
// one; every picture lies in U+2400..U+243F and takes three bytes.
void append_shown(std::string_view text, std::string& out) {
    out.reserve(out.size() + text.size() + 8);
    for (const char c : text) {
        const char32_t picture = control_picture(static_cast<unsigned char>(c));
        if (picture == 0) {
            out.push_back(c);
            continue;
        }
        out.push_back('\xE2');
        out.push_back('\x90');
        out.push_back(static_cast<char>(0x80 | (picture & 0x3F)));
    }
}

}  // namespace

bool has_control_characters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), is_control);
}

std::string_view one_line(std::string_view text, std::string& buffer) {
    if (!has_control_characters(text)) return text;
    buffer.clear();
    append_shown(text, buffer);
    return buffer;
}

std::string one_line(std::string text) {
    if (!has_control_characters(text)) return text;
    std::string out;
    append_shown(text, out);
    return out;
}

}  // namespace tarvok::gui
