#pragma once

// ImGui's internal API (imgui_internal.h): windows, tables, item and input state, draw list
// internals. It changes between releases without notice, so our code reaches it only through
// this header, written against the release the build pins: moving to another release starts
// here, with a look at every use.
#include <imgui.h>

static_assert(IMGUI_VERSION_NUM == 19010,
              "the code that uses ImGui's internals was written against ImGui 1.90.1");

#include <imgui_internal.h>
