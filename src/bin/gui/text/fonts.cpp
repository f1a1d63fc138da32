#include "text/fonts.hpp"

#include <array>

#include <imgui_freetype.h>

#include "text/embedded_fonts.hpp"
#include "text/icons.hpp"

namespace tarvok::gui {
namespace {

constexpr float BODY_SIZE = 15.0f;
constexpr float HEADING_SIZE = 20.0f;
constexpr float SMALL_SIZE = 12.0f;
constexpr float MONO_SIZE = 14.0f;
constexpr float ICON_SIZE_RATIO = 1.2f;
constexpr float ICON_DROP_RATIO = 0.2f;

constexpr ImWchar DEFAULT_RANGES[] = {
    0x0020, 0x00FF,  // Latin-1
    0x0100, 0x024F,  // Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic
    0x2000, 0x206F,  // punctuation, with the ellipsis
    0xFFFD, 0xFFFD,  // replacement character
    0,
};

// Only the icon font's glyphs that some label uses.
constexpr std::array<ImWchar, icon::TABLE.size() * 2 + 1> icon_ranges() {
    std::array<ImWchar, icon::TABLE.size() * 2 + 1> ranges{};
    for (std::size_t i = 0; i < icon::TABLE.size(); ++i) {
        ranges[2 * i] = static_cast<ImWchar>(icon::TABLE[i].glyph);
        ranges[2 * i + 1] = static_cast<ImWchar>(icon::TABLE[i].glyph);
    }
    return ranges;
}
constexpr auto ICON_RANGES = icon_ranges();

ImFontConfig config_for(bool merge, float size_px) {
    ImFontConfig config;  // oversampling is the built-in rasteriser's; FreeType hints instead
    config.MergeMode = merge;
    config.SizePixels = size_px;
    return config;
}

// Adds a font source without copying its bytes. ImGui copies the data of every source it does
// not own, which for a few megabytes of fallback fonts per style costs more than rasterising;
// so the source is handed over as owned and disowned at once: the bytes stay ours (embedded, or
// held by FallbackFonts for the atlas's lifetime) and the atlas never frees them.
void add_source(ImGuiIO& io, ImFontConfig config, const unsigned char* data, std::size_t size,
                const ImWchar* ranges) {
    config.FontData = const_cast<unsigned char*>(data);
    config.FontDataSize = static_cast<int>(size);
    config.FontDataOwnedByAtlas = true;
    config.GlyphRanges = ranges;
    io.Fonts->AddFont(&config);
    io.Fonts->ConfigData.back().FontDataOwnedByAtlas = false;
}

void add(ImGuiIO& io, const unsigned char* data, std::size_t size, int face_index, bool merge,
         float size_px, const ImWchar* ranges) {
    ImFontConfig config = config_for(merge, size_px);
    config.FontNo = face_index;
    add_source(io, config, data, size, ranges);
}

void merge_icons(ImGuiIO& io, float size_px) {
    // The icon font's glyphs fill less of its em than letters do and sit high on the line:
    // drawn a little larger and lowered, they match the text's cap height and centre.
    const float icon_px = size_px * ICON_SIZE_RATIO;
    ImFontConfig config = config_for(true, icon_px);
    config.GlyphMinAdvanceX = icon_px;  // icons keep a steady width beside text
    config.GlyphOffset.y = size_px * ICON_DROP_RATIO;
    const EmbeddedFont icons = icon_font();
    add_source(io, config, icons.data, icons.size, ICON_RANGES.data());
}

struct RoleRecipe {
    EmbeddedFont own;
    float size;
    bool with_icons;
    bool with_fallbacks;
};

RoleRecipe recipe_of(FontRole role) {
    switch (role) {
        case FontRole::Body:
            return {sans_font(), BODY_SIZE, true, true};
        case FontRole::Heading:
            return {sans_font(), HEADING_SIZE, true, true};
        case FontRole::Small:
            return {sans_font(), SMALL_SIZE, true, true};
        case FontRole::Monospace:
            return {mono_font(), MONO_SIZE, false, true};
        case FontRole::Italic:
            break;
    }
    // Italics show only the program's own hints, never a name.
    return {italic_font(), BODY_SIZE, false, false};
}

// One style: its own font first, then the icons (text styles only), then the text font for
// what a monospace or italic face lacks, then the installed fallbacks. ImGui keeps the first
// glyph it finds for a character, so this order is the order of preference.
void add_role(ImGuiIO& io, FontRole role, float scale, const FontPlan& plan,
              const ImWchar* ranges) {
    const RoleRecipe recipe = recipe_of(role);
    const std::vector<RoleFace> faces = role_faces(role, scale, plan);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const RoleFace& face = faces[i];
        const bool merge = i > 0;
        add(io, face.bytes.data(), face.bytes.size(), face.face_index, merge, face.size_px,
            recipe.with_fallbacks ? ranges : DEFAULT_RANGES);
        if (i == 0 && recipe.with_icons) merge_icons(io, face.size_px);
    }
}

}  // namespace

std::vector<RoleFace> role_faces(FontRole role, float scale, const FontPlan& plan) {
    const RoleRecipe recipe = recipe_of(role);
    const float size_px = recipe.size * scale;
    std::vector<RoleFace> faces = {{{recipe.own.data, recipe.own.size}, {}, 0, size_px}};
    const EmbeddedFont sans = sans_font();
    if (recipe.own.data != sans.data) faces.push_back({{sans.data, sans.size}, {}, 0, size_px});
    if (!recipe.with_fallbacks) return faces;
    for (const FallbackFace& face : plan.fallbacks) {
        // Same em size as the text font, so letters of every script look alike in size.
        const bool scalable = plan.text_em_fraction > 0.0f && face.em_fraction > 0.0f;
        const float face_px =
            scalable ? size_px * plan.text_em_fraction / face.em_fraction : size_px;
        faces.push_back(
            {{face.data->data(), face.data->size()}, face.data, face.face_index, face_px});
    }
    return faces;
}

void add_fonts(ImGuiIO& io, float scale, const FontPlan& plan) {
    const ImWchar* ranges = plan.ranges ? plan.ranges : DEFAULT_RANGES;
    io.Fonts->Clear();
    // FreeType rasterises several times faster than the built-in rasteriser, which keeps a
    // rebuild for newly seen scripts short, and its hinting keeps small text crisp.
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    for (const FontRole role : ALL_ROLES) add_role(io, role, scale, plan, ranges);
}

void install_fonts(ImGuiIO& io, float scale, const FontPlan& plan) {
    add_fonts(io, scale, plan);
    build_fonts(io, scale);
}

void build_fonts(ImGuiIO& io, float scale) {
    io.Fonts->Build();
    for (const FontRole role : {FontRole::Body, FontRole::Heading, FontRole::Small}) {
        ImFont* f = io.Fonts->Fonts[static_cast<int>(role)];
        for (const icon::Icon& i : icon::TABLE) {
            f->AddRemapChar(static_cast<ImWchar>(i.code_point), static_cast<ImWchar>(i.glyph),
                            true);
        }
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
