#pragma once

#include <imgui.h>

#include <cstring>
#include <memory>
#include <vector>

#include "shell/panel_image.hpp"
#include "widgets/theme.hpp"

// The current ImGui context as the window sets it up: the renderer's vertex offsets (OpenGL 3.2)
// and the program's theme, whose opaque panels a kept picture needs under its tiles.
inline void as_in_the_window() {
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    tarvok::gui::apply_theme(ImGui::GetStyle());
}

// One vertex as a renderer draws it: what it looks like and where it may show.
struct DrawnVertex {
    ImDrawVert vertex;
    ImVec4 clip;
    bool operator==(const DrawnVertex& o) const {
        return std::memcmp(&vertex, &o.vertex, sizeof vertex) == 0 &&
               std::memcmp(&clip, &o.clip, sizeof clip) == 0;
    }
};

// The vertices of `list` in the order a renderer draws them, through its indices.
inline void append_drawn(const ImDrawList& list, std::vector<DrawnVertex>& out) {
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            const ImDrawIdx idx = list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
            out.push_back({list.VtxBuffer[static_cast<int>(cmd.VtxOffset + idx)], cmd.ClipRect});
        }
    }
}

// A PanelImage that paints nothing but keeps account of what it was asked to paint: the
// restarts, (when `keep`) every vertex handed over since the last one, and the pixels given.
class FakePanelImage final : public tarvok::gui::PanelImage {
public:
    explicit FakePanelImage(bool keep = true) : keep_(keep) {}

    [[nodiscard]] bool available() const override { return usable; }
    void restart(ImU32 color) override {
        ++restarts;
        background = color;
        painted.clear();
    }
    void paint(ImDrawList& list) override {
        ++lists;
        if (keep_) append_drawn(list, painted);
        list.CmdBuffer.resize(0);
        list.VtxBuffer.resize(0);
        list.IdxBuffer.resize(0);
    }
    [[nodiscard]] ImTextureID texture() const override { return TEXTURE; }
    [[nodiscard]] bool shows_pixels() const override { return pixels_usable; }
    void set_pixels(std::shared_ptr<const tarvok::gui::PixelBlock> block) override {
        pixels = std::move(block);
    }
    [[nodiscard]] ImTextureID pixels_texture() const override { return PIXELS; }

    static inline const ImTextureID TEXTURE = reinterpret_cast<ImTextureID>(std::intptr_t{0x7e57});
    static inline const ImTextureID PIXELS = reinterpret_cast<ImTextureID>(std::intptr_t{0x91c5});

    bool usable = true;
    bool pixels_usable = true;
    std::shared_ptr<const tarvok::gui::PixelBlock> pixels;
    int restarts = 0;
    int lists = 0;
    ImU32 background = 0;
    std::vector<DrawnVertex> painted;

private:
    bool keep_;
};
