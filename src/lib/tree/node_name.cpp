/*
 * Manages where a name's text lives: the marker byte just before the text decides whether a name
 * frees it, hands it over on a move or copies it.
 */
#include "tree/node_name.hpp"

#include <ostream>

namespace tarvok {

NodeName::NodeName(NodeName&& other) {
    if (other.owned()) {
        text_ = other.text_;
        other.text_ = nullptr;
    } else {
        // The source keeps its borrowed name here, whereas handing over an owned one leaves it
        // empty.
        text_ = own(other.view());
    }
}

NodeName& NodeName::operator=(NodeName&& other) {
    if (this == &other) return *this;
    if (!other.owned()) return *this = other.view();
    release();
    text_ = other.text_;
    other.text_ = nullptr;
    return *this;
}

NodeName& NodeName::operator=(std::string_view text) {
    const char* fresh = own(text);  // before letting go: `text` may be this very name
    release();
    text_ = fresh;
    return *this;
}

void NodeName::release() noexcept {
    if (owned()) delete[](text_ - LONG_HEADER);
    text_ = nullptr;
}

const char* NodeName::own(std::string_view text) {
    if (text.empty()) return nullptr;
    // Even a short name gets the five-byte header, as release() knows a heap block only by its
    // marker: "abc" takes 8 bytes.
    char* block = new char[LONG_HEADER + text.size()];
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(block, &length, sizeof length);
    block[LONG_HEADER - 1] = static_cast<char>(OWNED);
    std::memcpy(block + LONG_HEADER, text.data(), text.size());
    return block + LONG_HEADER;
}

const char* NodeName::store(char* at, std::string_view text) noexcept {
    // A length of 127 fits the single byte; 128 would read as a marker, so from there on the
    // five-byte header is used.
    if (text.size() < SHORT_LIMIT) {
        *at++ = static_cast<char>(text.size());
    } else {
        const auto length = static_cast<std::uint32_t>(text.size());
        std::memcpy(at, &length, sizeof length);
        at[LONG_HEADER - 1] = static_cast<char>(BORROWED_LONG);
        at += LONG_HEADER;
    }
    std::memcpy(at, text.data(), text.size());
    return at;
}

std::ostream& operator<<(std::ostream& out, const NodeName& name) {
    return out << name.view();
}

}  // namespace tarvok
