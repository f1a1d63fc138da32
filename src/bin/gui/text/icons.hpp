#pragma once

#include <array>

// Label icons: private-use characters that labels carry, each drawn with a glyph of the icon
// font merged after the text font. This table is the one list of them: the fonts remap from it,
// the views build their labels from it.
namespace tarvok::gui::icon {

struct Icon {
    char32_t code_point;  // what a label holds
    char32_t glyph;       // the icon font's own glyph drawn for it
    std::array<char, 4> utf8;
};

// Every label icon lies in U+E000..U+EFFF, three bytes in UTF-8.
constexpr Icon make(char32_t code_point, char32_t glyph) {
    return {code_point,
            glyph,
            {static_cast<char>(0xE0 | (code_point >> 12)),
             static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
             static_cast<char>(0x80 | (code_point & 0x3F)), '\0'}};
}

inline constexpr std::array<Icon, 11> TABLE = {
    make(0xE038, 0xE5D5),  // Try Again: refresh
    make(0xE058, 0xE5D8),  // Go Up: arrow upward
    make(0xE094, 0xE863),  // New Scan and the scanning heading: autorenew
    make(0xE182, 0xE86C),  // export success: check circle
    make(0xE20A, 0xE2C4),  // Export CSV: download
    make(0xE230, 0xE24D),  // file
    make(0xE24A, 0xE2C7),  // directory: folder
    make(0xE256, 0xE2C8),  // Browse: folder open
    make(0xE2A0, 0xE6C4),  // title: pie chart
    make(0xE3D0, 0xE037),  // Start Scan: play
    make(0xE4F6, 0xE002),  // errors and export failure: warning
};

inline constexpr const char* TRY_AGAIN = TABLE[0].utf8.data();
inline constexpr const char* GO_UP = TABLE[1].utf8.data();
inline constexpr const char* NEW_SCAN = TABLE[2].utf8.data();
inline constexpr const char* EXPORT_SUCCESS = TABLE[3].utf8.data();
inline constexpr const char* EXPORT_CSV = TABLE[4].utf8.data();
inline constexpr const char* FILE = TABLE[5].utf8.data();
inline constexpr const char* DIRECTORY = TABLE[6].utf8.data();
inline constexpr const char* BROWSE = TABLE[7].utf8.data();
inline constexpr const char* TITLE = TABLE[8].utf8.data();
inline constexpr const char* START_SCAN = TABLE[9].utf8.data();
inline constexpr const char* ERROR = TABLE[10].utf8.data();

}  // namespace tarvok::gui::icon
