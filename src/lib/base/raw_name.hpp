#pragma once

#include <string>
#include <string_view>

#include "base/os_rules.hpp"

namespace tarvok {

// The walk keeps each name as the system lists it, raw: that is what opens the entry again,
// decides whether it is hidden and tells it apart from its siblings. The tree keeps it as text.
//   POSIX: the name's bytes as they are.
//   Windows: its UTF-16, which need not be well formed, as WTF-8 (wtf8.hpp).
// Raw names joined to a path make a raw path.

// A raw name or path as text: each ill-formed sequence becomes U+FFFD as to_utf8_lossy has it;
// under Windows' rules each unpaired surrogate becomes one U+FFFD.
std::string raw_name_text(std::string_view raw, OsRules rules = NATIVE_OS_RULES);

}  // namespace tarvok
