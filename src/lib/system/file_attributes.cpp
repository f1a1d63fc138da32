#include "system/file_attributes.hpp"

namespace tarvok {
namespace {

constexpr std::uint32_t NAME_SURROGATE_BIT = 0x20000000;  // IsReparseTagNameSurrogate

}  // namespace

bool is_walked_directory(std::uint32_t attributes, std::uint32_t reparse_tag) {
    if ((attributes & ATTRIBUTE_DIRECTORY) == 0) return false;
    if ((attributes & ATTRIBUTE_REPARSE_POINT) == 0) return true;
    // No reparse point has the tag 0; a listing that leaves the tag out (wine's, for the POSIX
    // links it shows as reparse points) must not lead the walk through a link.
    return reparse_tag != 0 && (reparse_tag & NAME_SURROGATE_BIT) == 0;
}

}  // namespace tarvok
