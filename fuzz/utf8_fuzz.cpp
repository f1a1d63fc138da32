// UTF-8 validation and the lossy conversion, against a reference read straight from the
// Unicode standard's table of well-formed byte sequences (table 3-7) and its practice for
// replacing ill-formed ones (a maximal subpart becomes one U+FFFD).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "check.hpp"

namespace {

using tarvok::fuzz::check;

struct Row {
    std::uint8_t first_low, first_high;    // the lead byte
    std::uint8_t second_low, second_high;  // the byte after it
    std::size_t length;                    // later bytes are 80..BF
};

constexpr std::array<Row, 9> TABLE_3_7{{
    {0x00, 0x7F, 0, 0, 1},
    {0xC2, 0xDF, 0x80, 0xBF, 2},
    {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4},
    {0xF4, 0xF4, 0x80, 0x8F, 4},
}};

// How many bytes from `at` belong to one sequence as far as the table allows: the whole
// sequence when `complete`, otherwise its maximal subpart (at least the lead byte).
std::size_t reference_sequence(std::string_view s, std::size_t at, bool& complete) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    complete = false;
    for (const Row& row : TABLE_3_7) {
        if (byte(at) < row.first_low || byte(at) > row.first_high) continue;
        std::size_t taken = 1;
        while (taken < row.length && at + taken < s.size()) {
            const std::uint8_t b = byte(at + taken);
            const bool fits =
                taken == 1 ? b >= row.second_low && b <= row.second_high : b >= 0x80 && b <= 0xBF;
            if (!fits) break;
            ++taken;
        }
        complete = taken == row.length;
        return taken;
    }
    return 1;
}

bool reference_valid(std::string_view s) {
    for (std::size_t at = 0; at < s.size();) {
        bool complete = false;
        at += reference_sequence(s, at, complete);
        if (!complete) return false;
    }
    return true;
}

std::string reference_lossy(std::string_view s) {
    std::string out;
    for (std::size_t at = 0; at < s.size();) {
        bool complete = false;
        const std::size_t taken = reference_sequence(s, at, complete);
        out += complete ? s.substr(at, taken) : std::string_view("\xEF\xBF\xBD");
        at += taken;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = tarvok::fuzz::as_text(data, size);
    const bool valid = tarvok::is_valid_utf8(bytes);
    check(valid == reference_valid(bytes), "is_valid_utf8 agrees with table 3-7", bytes);

    const std::string lossy = tarvok::to_utf8_lossy(bytes);
    check(reference_valid(lossy), "lossy output is valid UTF-8", bytes);
    check(tarvok::is_valid_utf8(lossy), "lossy output is judged valid", bytes);
    check(!valid || lossy == bytes, "valid input passes unchanged", bytes);
    check(lossy == reference_lossy(bytes), "each maximal subpart becomes one U+FFFD", bytes);
    check(tarvok::to_utf8_lossy(lossy) == lossy, "lossy conversion is idempotent", bytes);
    return 0;
}
