#pragma once

// Label icons: private-use code points answered by the icon font merged after the text font.
namespace tarvok::gui::icon {

inline constexpr const char* TRY_AGAIN = "\xEE\x80\xB8";       // U+E038
inline constexpr const char* GO_UP = "\xEE\x81\x98";           // U+E058
inline constexpr const char* NEW_SCAN = "\xEE\x82\x94";        // U+E094, also "scanning"
inline constexpr const char* EXPORT_SUCCESS = "\xEE\x86\x82";  // U+E182
inline constexpr const char* EXPORT_CSV = "\xEE\x88\x8A";      // U+E20A
inline constexpr const char* FILE = "\xEE\x88\xB0";            // U+E230
inline constexpr const char* DIRECTORY = "\xEE\x89\x8A";       // U+E24A
inline constexpr const char* BROWSE = "\xEE\x89\x96";          // U+E256
inline constexpr const char* TITLE = "\xEE\x8A\xA0";           // U+E2A0
inline constexpr const char* START_SCAN = "\xEE\x8F\x90";      // U+E3D0
inline constexpr const char* ERROR = "\xEE\x93\xB6";           // U+E4F6, also export failure

}  // namespace tarvok::gui::icon
