#pragma once

#include <imgui.h>

#include <cstdint>

namespace tarvok::gui {

// A hash of everything a frame hands the renderer: each list's commands (clip rectangle,
// texture, offsets, counts), vertices and indices. Two frames with the same fingerprint put the
// same pixels on screen, given the same textures.
std::uint64_t draw_fingerprint(const ImDrawData& data);

}  // namespace tarvok::gui
