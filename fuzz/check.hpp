#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// What every fuzz target shares: a property that does not hold is a finding, reported like a
// crash so that libFuzzer keeps the input that broke it.
namespace tarvok::fuzz {

[[noreturn]] inline void fail(const char* property, std::string_view detail) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::fprintf(stderr, "detail (%zu bytes): ", detail.size());
    for (const char c : detail) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            std::fputc(byte, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", byte);
        }
    }
    std::fputc('\n', stderr);
    std::abort();
}

inline void check(bool holds, const char* property, std::string_view detail = {}) {
    if (!holds) fail(property, detail);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tarvok::fuzz
