#include "text/shaped_text.hpp"

#include <toolkit_internals.hpp>

#include <algorithm>

#include "base/path_rules.hpp"
#include "shaping/code_points.hpp"

namespace tarvok::gui {
namespace {

// Lines kept at most; then all are forgotten, and the few on screen shaped again.
constexpr std::size_t KEPT_LINES = 8192;

// The separators of a path as the system writes them.
std::u32string_view separators() {
    return is_path_separator('\\') ? std::u32string_view(U"\\/") : std::u32string_view(U"/");
}

// The labels' icons are private-use characters that the icon font draws, which no chain holds:
// a text with one is left to the toolkit.
bool holds_icon(const std::vector<char32_t>& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char32_t c) { return c >= 0xE000 && c <= 0xF8FF; });
}

bool every_glyph_in_atlas(const LineLayout& layout, const StyleShaping& style) {
    for (const PlacedGlyph& g : layout.glyphs) {
        if (style.find(g.face, g.glyph) == nullptr) return false;
    }
    return true;
}

// The hook that carries the shaped text in the context: found by its owner.
constexpr ImGuiID HOOK_OWNER = 0x53484150;  // "SHAP"

ImGuiContextHook* hook_of(ImGuiContext* context) {
    if (context == nullptr) return nullptr;
    for (ImGuiContextHook& hook : context->Hooks) {
        if (hook.Owner == HOOK_OWNER && hook.Type == ImGuiContextHookType_Shutdown) return &hook;
    }
    return nullptr;
}

}  // namespace

ShapedText::~ShapedText() {
    if (ImGuiContextHook* hook = hook_of(attached_)) hook->UserData = nullptr;
}

void ShapedText::on_shutdown(ImGuiContext*, ImGuiContextHook* hook) {
    if (auto* text = static_cast<ShapedText*>(hook->UserData)) text->attached_ = nullptr;
    hook->UserData = nullptr;
}

void ShapedText::attach() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr || context == attached_) return;
    if (ImGuiContextHook* old = hook_of(attached_)) old->UserData = nullptr;
    attached_ = context;
    if (ImGuiContextHook* hook = hook_of(context)) {
        hook->UserData = this;
        return;
    }
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Owner = HOOK_OWNER;
    hook.UserData = this;
    hook.Callback = on_shutdown;
    ImGui::AddContextHook(context, &hook);
}

const ShapedLine* ShapedText::line(const ImFont* font, std::string_view text, TextKind kind) {
    const StyleShaping* style = fonts_.style(font);
    if (style == nullptr) return nullptr;
    if (const auto it = lines_.find(KeyView{font, kind, text}); it != lines_.end()) {
        return &it->second;
    }
    if (lines_.size() >= KEPT_LINES) lines_.clear();
    const CodePoints points = decode_utf8(text);
    ShapedLine shaped;
    shaped.layout = kind == TextKind::Path
                        ? shaper_.lay_out_path(points.text, *style->chain, separators())
                        : shaper_.lay_out(points.text, *style->chain);
    shaped.plain = shaped.layout.plain || holds_icon(points.text) ||
                   !every_glyph_in_atlas(shaped.layout, *style);
    shaped.style = style;
    return &lines_.emplace(Key{font, kind, std::string(text)}, std::move(shaped)).first->second;
}

ShapedText* current_shaped_text() {
    const ImGuiContextHook* hook = hook_of(ImGui::GetCurrentContext());
    return hook != nullptr ? static_cast<ShapedText*>(hook->UserData) : nullptr;
}

}  // namespace tarvok::gui
