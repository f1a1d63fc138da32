#pragma once

namespace tarvok {

// Which system's rules a pure function follows: paths, error codes. The rules of either system
// can be asked for on any system, so both are tested everywhere; the program uses its own.
enum class OsRules : unsigned char { Posix, Windows };

#ifdef _WIN32
inline constexpr OsRules NATIVE_OS_RULES = OsRules::Windows;
#else
inline constexpr OsRules NATIVE_OS_RULES = OsRules::Posix;
#endif

}  // namespace tarvok
