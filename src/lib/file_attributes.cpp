/*
 * Accepts plain directories and reparse points whose tag does not stand for another path, so
 * symbolic links and junctions are refused.
 */
#include "file_attributes.hpp"

namespace tarvok {
namespace {

constexpr std::uint32_t NAME_SURROGATE_BIT = 0x20000000;  // IsReparseTagNameSurrogate

}  // namespace

bool is_walked_directory(std::uint32_t attributes, std::uint32_t reparse_tag) {
    if ((attributes & ATTRIBUTE_DIRECTORY) == 0) return false;
    const bool reparse = (attributes & ATTRIBUTE_REPARSE_POINT) != 0;
    return !reparse || (reparse_tag & NAME_SURROGATE_BIT) == 0;
}

}  // namespace tarvok
