#pragma once

#include <cstdint>

namespace tarvok {

// What a Windows directory listing's attributes and reparse tag make of an entry, as a pure
// function so that the rule is tested on every system.
//
// Symbolic links and junctions are name-surrogate reparse points: they stand for another
// name and are never followed, so they are files with their own length. Other reparse points
// (cloud placeholders, deduplicated files) are the directories or files they look like.
bool is_walked_directory(std::uint32_t attributes, std::uint32_t reparse_tag);

inline constexpr std::uint32_t ATTRIBUTE_DIRECTORY = 0x10;       // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t ATTRIBUTE_REPARSE_POINT = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
inline constexpr std::uint32_t TAG_MOUNT_POINT = 0xA0000003;     // a junction
inline constexpr std::uint32_t TAG_SYMLINK = 0xA000000C;

}  // namespace tarvok
