#pragma once

#include <imgui.h>

#include <string_view>

#include "text/selectable_text.hpp"

namespace tarvok::gui {

// Labels of strong (emphasised) weight are drawn brighter than body text.
inline constexpr ImU32 STRONG_TEXT_COLOR = IM_COL32(255, 255, 255, 255);

// Greyed-out messages: no selection, treemap unavailable.
inline constexpr ImU32 MESSAGE_TEXT_COLOR = IM_COL32(160, 160, 160, 255);

// Every label takes its text verbatim: file names may hold '%' and "##". Text is drawn as its
// script writes it (line_text.hpp), a path component by component.
void plain_text(std::string_view text);
void path_text(std::string_view text);
void colored_text(std::string_view text, ImU32 color);
void strong_text(std::string_view text);
void heading_text(std::string_view text);
void heading_text(std::string_view text, ImU32 color);
void italic_text(std::string_view text, ImU32 color);
// Dimmed italics, in the theme's disabled-text colour.
void weak_italic_text(std::string_view text);
void monospace_text(std::string_view text, ImU32 color);
// A path in the monospace style.
void monospace_path(std::string_view text, ImU32 color);
// Wrapped at the window's right edge, only the rows in view drawn, and selectable with the
// pointer (selectable_wrapped_text, under `id`); returns the selection.
TextSpan selectable_monospace_text(const char* id, std::string_view text, ImU32 color);

// Vertical space of `points`, in addition to the usual spacing between items.
void vertical_space(float points);

}  // namespace tarvok::gui
