/*
 * Validates, repairs and steps through UTF-8. Validation, repair and decoding share
 * sequence_length, so they agree on where each sequence ends and how many bytes one U+FFFD stands
 * for. Stepping back, counting and cutting a prefix look only for bytes that are not
 * continuations, without validating.
 */
#include "base/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvok {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or the length of the maximal invalid
// subpart (at least 1) negated.
long sequence_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    long need = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        // Only the second byte has a narrower range. After E0 and F0 the raised minimum rejects
        // overlong forms; after ED the lowered maximum rejects surrogates, and after F4 code
        // points beyond U+10FFFF.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // 80 to C1 and F5 to FF start no sequence, so each is replaced by itself.
        return -1;
    }
    for (long k = 1; k <= need; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        if (at >= s.size()) return -k;
        const std::uint8_t b = byte(at);
        const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        // The k bytes before this one form the invalid subpart, and this one is read afresh. E2 82
        // 41 gives -2: one U+FFFD, then the letter A.
        if (!ok) return -k;
    }
    return need + 1;
}

bool is_continuation(char byte) {
    return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

}  // namespace

char32_t next_code_point_beyond_ascii(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<std::uint8_t>(text[k]));
    };
    const long n = sequence_length(text, at);
    if (n < 0) {
        at += static_cast<std::size_t>(-n);
        return 0xFFFD;
    }
    // Keeps the lead's payload bits: masks 1F, 0F and 07 for lengths 2, 3 and 4. Length 1 would
    // lose a bit, so ASCII must be handled before the call, as next_code_point does.
    char32_t c = byte(at) & (0x7Fu >> n);
    for (long k = 1; k < n; ++k) c = (c << 6) | (byte(at + static_cast<std::size_t>(k)) & 0x3F);
    at += static_cast<std::size_t>(n);
    return c;
}

std::size_t previous_code_point(std::string_view text, std::size_t at) {
    do {
        // With `at` 0 this would wrap around, hence the need for a position after the start.
        --at;
    } while (at > 0 && is_continuation(text[at]));
    return at;
}

std::size_t count_code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += is_continuation(byte) ? 0 : 1;
    return count;
}

std::size_t code_point_prefix(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(text[i])) continue;
        // Stops at the lead byte after the wanted ones, so no sequence is cut. With leads at 0, 2
        // and 5, a count of 2 returns 5.
        if (seen == count) return i;
        ++seen;
    }
    return text.size();
}

bool is_valid_utf8(std::string_view bytes) {
    // Names are mostly ASCII: a block at a time while no high bit is set, in a loop the
    // compiler turns into vector instructions.
    constexpr std::size_t BLOCK = 32;
    std::size_t i = 0;
    for (; i + BLOCK <= bytes.size(); i += BLOCK) {
        unsigned char any = 0;
        for (std::size_t k = 0; k < BLOCK; ++k) any |= static_cast<unsigned char>(bytes[i + k]);
        // Leaves i at the start of this block. The blocks before it were all ASCII, so i is on a
        // sequence boundary and the loop below can start there.
        if ((any & 0x80) != 0) break;
    }
    while (i < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const long n = sequence_length(bytes, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    // A U+FFFD takes three bytes and may replace a single one, so the result can outgrow the
    // input; the spare room covers four such cases.
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const long n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append(REPLACEMENT);
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

}  // namespace tarvok
