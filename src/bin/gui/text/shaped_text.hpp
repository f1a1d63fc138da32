#pragma once

#include <imgui.h>

struct ImGuiContextHook;

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shaping/line_layout.hpp"
#include "text/shaping_fonts.hpp"

namespace tarvok::gui {

// How a line of text is ordered: as one paragraph (a name, a message), or as a path, whose
// components keep the path's order, each ordered on its own.
enum class TextKind : std::uint8_t { Paragraph, Path };

// A line as it is drawn in one style.
struct ShapedLine {
    LineLayout layout;
    // Drawn glyph by glyph by the toolkit itself: shaping changes nothing, or the atlas lacks a
    // glyph the layout needs.
    bool plain = true;
    const StyleShaping* style = nullptr;
};

// Lines laid out for drawing, kept per text and style until the atlas is next built, so that a
// name is shaped once however many frames show it, and only when it is drawn. Text of
// printable ASCII never comes here. The frame's thread only.
class ShapedText {
public:
    explicit ShapedText(const ShapingFonts& fonts) : fonts_(fonts) {}
    ~ShapedText();
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    // Makes this the current ImGui context's shaped text (current_shaped_text), until it is
    // destroyed or the context ends.
    void attach();

    // The line of `text` in `font` (one the atlas was built with), or null for a style that draws
    // no names. Valid until the next call.
    [[nodiscard]] const ShapedLine* line(const ImFont* font, std::string_view text, TextKind kind);

    // The shaping of the style `font` belongs to, or null for a style that draws no names.
    [[nodiscard]] const StyleShaping* style(const ImFont* font) const { return fonts_.style(font); }
    // The frame's own shaper, for text laid out once and not kept.
    [[nodiscard]] LineShaper& shaper() { return shaper_; }

    // Forgets every line: the atlas was built anew.
    void clear() { lines_.clear(); }

private:
    struct Key {
        const ImFont* font;
        TextKind kind;
        std::string text;
    };
    // A key as looked up: found without copying the text.
    struct KeyView {
        const ImFont* font;
        TextKind kind;
        std::string_view text;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const {
            return std::hash<std::string_view>()(k.text) ^ (std::hash<const void*>()(k.font) << 1) ^
                   static_cast<std::size_t>(k.kind);
        }
        std::size_t operator()(const Key& k) const { return (*this)(view(k)); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const KeyView& a, const KeyView& b) const {
            return a.font == b.font && a.kind == b.kind && a.text == b.text;
        }
        bool operator()(const Key& a, const KeyView& b) const { return (*this)(view(a), b); }
        bool operator()(const KeyView& a, const Key& b) const { return (*this)(a, view(b)); }
        bool operator()(const Key& a, const Key& b) const { return (*this)(view(a), view(b)); }
    };
    static KeyView view(const Key& k) { return {k.font, k.kind, k.text}; }

    static void on_shutdown(ImGuiContext* context, ImGuiContextHook* hook);

    const ShapingFonts& fonts_;
    LineShaper shaper_;
    ImGuiContext* attached_ = nullptr;
    std::unordered_map<Key, ShapedLine, KeyHash, KeyEqual> lines_;
};

// The shaped text of the current ImGui context, or null where no glyph atlas serves it (a bare
// test context): text is then drawn as the toolkit draws it.
ShapedText* current_shaped_text();

}  // namespace tarvok::gui
