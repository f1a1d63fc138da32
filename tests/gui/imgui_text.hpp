#pragma once

// Text for the tests of what the views measure: made by repetition, measured by ImGui itself.

#include <imgui.h>

#include <cstddef>
#include <string>

inline std::string repeat(const std::string& unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// Width of `text` in the current font, as ImGui measures it.
inline float imgui_width(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x;
}
