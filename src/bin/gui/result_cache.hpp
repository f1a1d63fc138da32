#pragma once

namespace tarvok::gui {

// What the result views keep between frames to avoid recomputing unchanged layouts.
struct ResultCache {};

}  // namespace tarvok::gui
