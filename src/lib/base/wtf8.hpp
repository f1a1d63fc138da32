#pragma once

#include <string>
#include <string_view>

namespace tarvok {

// WTF-8: UTF-8 generalised to encode unpaired UTF-16 surrogates too, each as the three bytes
// UTF-8 would give its code point (ED A0 80 to ED BF BF). Every UTF-16 string, well formed or
// not, has one WTF-8 form that turns back into exactly the same UTF-16, so a Windows name kept
// in it opens the same file again. Well-formed UTF-16 gives plain UTF-8; WTF-8 that holds an
// unpaired surrogate is not valid UTF-8 (is_valid_utf8 says so).

std::string utf16_to_wtf8(std::u16string_view text);

// Back to UTF-16: each encoded surrogate becomes that code unit again, and any other ill-formed
// sequence becomes U+FFFD, as utf8_to_utf16 does.
std::u16string wtf8_to_utf16(std::string_view text);

// As text: each encoded surrogate becomes one U+FFFD, and any other ill-formed sequence becomes
// U+FFFD as to_utf8_lossy does. For what utf16_to_wtf8 makes, the same as utf16_to_utf8 of the
// UTF-16 it was made from.
std::string wtf8_to_utf8_lossy(std::string_view text);

}  // namespace tarvok
