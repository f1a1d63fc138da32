#pragma once

#include <string>
#include <string_view>

namespace tarvok {

// `bytes` as UTF-8 text: each ill-formed sequence (a maximal invalid subpart, as the Unicode
// standard recommends) becomes one U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// Whether `bytes` is already well-formed UTF-8 (the common case, which needs no copy).
bool is_valid_utf8(std::string_view bytes);

}  // namespace tarvok
