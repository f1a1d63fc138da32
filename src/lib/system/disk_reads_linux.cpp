/*
 * Takes the count from the kernel's text with one read and a search, giving nothing when the open,
 * read, search or parse fails.
 */
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "system/disk_reads.hpp"

namespace tarvok {

// The read_bytes line of /proc/self/io, which the process's threads add to together.
std::optional<std::uint64_t> bytes_read_from_disks() {
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    const std::string_view all(text, static_cast<std::size_t>(got));
    // The leading newline ties the match to a line's start, so a longer name ending the same way
    // is passed over.
    constexpr std::string_view FIELD = "\nread_bytes: ";
    const std::size_t at = all.find(FIELD);
    if (at == std::string_view::npos) return std::nullopt;
    std::uint64_t bytes = 0;
    const char* begin = all.data() + at + FIELD.size();
    // Parsing stops at the first character that is no digit.
    if (std::from_chars(begin, all.data() + all.size(), bytes).ec != std::errc{})
        return std::nullopt;
    return bytes;
}

}  // namespace tarvok
