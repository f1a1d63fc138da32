#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvok::gui {

// UTF-8 text as the code points it is shaped from, each with the byte it starts at, so that
// what is cut or measured by code point maps back to the bytes. An ill-formed sequence is one
// U+FFFD, as everywhere text is read.
struct CodePoints {
    std::vector<char32_t> text;
    // Where each code point starts, then the text's length: one more entry than `text`.
    std::vector<std::uint32_t> byte_of;
};

CodePoints decode_utf8(std::string_view utf8);

}  // namespace tarvok::gui
