// Dear ImGui's build settings for tarvok-scan (IMGUI_USER_CONFIG): the toolkit and every file
// that includes imgui.h are compiled with them.
#pragma once

// Names may hold characters beyond the Basic Multilingual Plane (emoji, historic scripts); with
// 16-bit characters the atlas and the text functions could only show them as U+FFFD.
#define IMGUI_USE_WCHAR32

// A treemap of a huge directory puts far more than 65,536 vertices into one draw list. With
// 32-bit indices every tile reaches its vertices even where the renderer has no vertex offsets
// (OpenGL before 3.2).
#define ImDrawIdx unsigned int

// The atlas is rasterised by FreeType: several times faster than the built-in rasteriser, which
// keeps a rebuild for newly seen scripts short, and hinted, which keeps small text crisp.
#define IMGUI_ENABLE_FREETYPE

// Only the current API: keys reach the toolkit as events (io.AddKeyEvent), which it queues and
// spreads over frames, so that a key pressed and released between two frames is still seen.
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
#define IMGUI_DISABLE_OBSOLETE_KEYIO
