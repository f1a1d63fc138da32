#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/os_rules.hpp"

namespace tarvok::gui {

// How wide a text is drawn, in points.
using TextMeasure = std::function<float(std::string_view text)>;

// `path` (display text) shortened to at most `width` by leaving out components from its middle,
// marked by "…", so that its last components, where a path changes, stay in view: as many of
// them as fit ("…/hicolor/48x48/app.png"), with the root and the first name before them where
// those fit too ("/usr/…/48x48/app.png"); where not even the last component fits, the end of it
// ("…con-theme.cache"). A path that fits is returned whole; "…" alone when nothing else fits.
std::string elide_path_middle(std::string_view path, float width, const TextMeasure& measure,
                              OsRules rules = NATIVE_OS_RULES);

}  // namespace tarvok::gui
