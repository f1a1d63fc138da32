#include "fonts.hpp"

#include <array>
#include <utility>

extern "C" {
extern const unsigned char tarvok_font_sans[];
extern const unsigned char tarvok_font_sans_end[];
extern const unsigned char tarvok_font_italic[];
extern const unsigned char tarvok_font_italic_end[];
extern const unsigned char tarvok_font_mono[];
extern const unsigned char tarvok_font_mono_end[];
extern const unsigned char tarvok_font_icons[];
extern const unsigned char tarvok_font_icons_end[];
}

namespace tarvok::gui {
namespace {

constexpr float BODY_SIZE = 15.0f;
constexpr float HEADING_SIZE = 20.0f;
constexpr float SMALL_SIZE = 12.0f;
constexpr float MONO_SIZE = 14.0f;
constexpr float ICON_SIZE_RATIO = 1.2f;
constexpr float ICON_DROP_RATIO = 0.2f;

// Label code point -> the icon font's own glyph for it.
constexpr std::array<std::pair<ImWchar, ImWchar>, 11> ICON_REMAP = {{
    {0xE038, 0xE5D5},  // Try Again: refresh
    {0xE058, 0xE5D8},  // Go Up: arrow upward
    {0xE094, 0xE863},  // New Scan, scanning: autorenew
    {0xE182, 0xE86C},  // export success: check circle
    {0xE20A, 0xE2C4},  // Export CSV: download
    {0xE230, 0xE24D},  // file
    {0xE24A, 0xE2C7},  // directory: folder
    {0xE256, 0xE2C8},  // Browse: folder open
    {0xE2A0, 0xE6C4},  // title: pie chart
    {0xE3D0, 0xE037},  // Start Scan: play
    {0xE4F6, 0xE002},  // errors: warning
}};

constexpr ImWchar TEXT_RANGES[] = {
    0x0020, 0x00FF,  // Latin-1
    0x0100, 0x024F,  // Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic
    0x2000, 0x206F,  // punctuation, with the ellipsis
    0xFFFD, 0xFFFD,  // replacement character
    0,
};

ImFontConfig embedded() {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the bytes live in the binary
    config.OversampleH = 2;
    config.OversampleV = 1;
    return config;
}

ImFont* add(ImGuiIO& io, const unsigned char* begin, const unsigned char* end, float size,
            float scale, const ImWchar* ranges) {
    ImFontConfig config = embedded();
    return io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(begin),
                                          static_cast<int>(end - begin), size * scale, &config,
                                          ranges);
}

void merge_icons(ImGuiIO& io, float size, float scale) {
    static constexpr ImWchar ICON_RANGES[] = {0xE000, 0xE8FF, 0};
    // The icon font's glyphs fill less of its em than letters do and sit high on the line:
    // drawn a little larger and lowered, they match the text's cap height and centre.
    const float icon_size = size * ICON_SIZE_RATIO * scale;
    ImFontConfig config = embedded();
    config.MergeMode = true;
    config.GlyphMinAdvanceX = icon_size;  // icons keep a steady width beside text
    config.GlyphOffset.y = size * ICON_DROP_RATIO * scale;
    io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(tarvok_font_icons),
                                   static_cast<int>(tarvok_font_icons_end - tarvok_font_icons),
                                   icon_size, &config, ICON_RANGES);
}

}  // namespace

void install_fonts(ImGuiIO& io, float scale) {
    io.Fonts->Clear();
    for (const float size : {BODY_SIZE, HEADING_SIZE, SMALL_SIZE}) {
        add(io, tarvok_font_sans, tarvok_font_sans_end, size, scale, TEXT_RANGES);
        merge_icons(io, size, scale);
    }
    add(io, tarvok_font_mono, tarvok_font_mono_end, MONO_SIZE, scale, TEXT_RANGES);
    add(io, tarvok_font_italic, tarvok_font_italic_end, BODY_SIZE, scale, TEXT_RANGES);
    io.Fonts->Build();
    for (const FontRole role : {FontRole::Body, FontRole::Heading, FontRole::Small}) {
        ImFont* f = io.Fonts->Fonts[static_cast<int>(role)];
        for (const auto& [label, glyph] : ICON_REMAP) f->AddRemapChar(label, glyph, true);
    }
    io.FontGlobalScale = 1.0f / scale;
    io.FontDefault = io.Fonts->Fonts[0];
}

ImFont* font(FontRole role) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const int index = static_cast<int>(role);
    return index < atlas->Fonts.Size ? atlas->Fonts[index] : atlas->Fonts[0];
}

}  // namespace tarvok::gui
