/*
 * Keeps the parts of an export's file that Linux and Windows share: ownership of the descriptor
 * and hidden file, the check errors, and the hidden name. open passes a number from
 * random_name_part to temporary_path_beside and draws another if that name is taken. A descriptor
 * of -1 and an empty temporary path tell discard that nothing is left to close or remove.
 */
#include "export/export_file.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>

#include "base/path_rules.hpp"

namespace tarvok {

ExportFile::ExportFile(int fd, std::string path, std::string temporary_path)
    : fd_(fd), path_(std::move(path)), temporary_path_(std::move(temporary_path)) {}

// The source gives up both descriptor and hidden path, so its destructor cannot close or delete
// what the new object now owns.
ExportFile::ExportFile(ExportFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      temporary_path_(std::exchange(other.temporary_path_, {})),
      in_place_(other.in_place_),
      overwrites_earlier_(other.overwrites_earlier_),
      made_(other.made_),
      mode_at_commit_(other.mode_at_commit_) {}

ExportFile::~ExportFile() {
    discard();
}

namespace {

class ExportCheckCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "export-check"; }
    std::string message(int check) const override {
        if (static_cast<ExportCheck>(check) == ExportCheck::LINKED) {
            return "Someone else linked the new file to another name while it was written";
        }
        return "Someone else removed or replaced the new file while it was written";
    }
};

}  // namespace

std::error_code make_error_code(ExportCheck check) {
    // Error codes compare categories by address, so every code must share this one instance.
    static const ExportCheckCategory category;
    return {static_cast<int>(check), category};
}

std::string temporary_path_beside(std::string_view path, std::uint64_t random, OsRules rules) {
    std::size_t name_start = path.size();
    while (name_start > 0 && !is_path_separator(path[name_start - 1], rules)) --name_start;
    // C:name is the name in drive C's current folder.
    name_start = std::max(name_start, std::min(prefix_length(path, rules), path.size()));
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::array<char, 16> hex{};
    // The lowest four bits come first: 0x1A gives "a1" and then fourteen zeros.
    for (char& digit : hex) {
        digit = DIGITS[random & 0xF];
        random >>= 4;
    }
    std::string out(path.substr(0, name_start));
    out += '.';
    out += path.substr(name_start);
    out += '.';
    out.append(hex.data(), hex.size());
    out += ".tmp";
    return out;
}

std::uint64_t random_name_part() {
    std::random_device source;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (std::uint64_t{source()} << 32) ^ source();
}

}  // namespace tarvok
