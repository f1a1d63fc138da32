#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tarvok {

class ChildList;

// A node's name in one pointer. The pointer is to the text; the length sits just before it:
// one byte below 128, else four bytes and a marker byte. A scanned tree keeps its names in the
// storage of the child list that holds the nodes (borrowed); a name set or copied anywhere else
// gets a heap block of its own (owned), so a copy never refers into a list it may outlive.
class NodeName {
public:
    NodeName() = default;
    explicit NodeName(std::string_view text) : text_(own(text)) {}
    NodeName(const NodeName& other) : text_(own(other.view())) {}
    // A borrowed name is copied: the moved-to node may outlive the list the text is kept in.
    // That allocates, and throws std::bad_alloc where memory ran out: a scan then ends with a
    // failure, the program goes on.
    NodeName(NodeName&& other);
    NodeName& operator=(const NodeName& other) { return *this = other.view(); }
    NodeName& operator=(NodeName&& other);
    NodeName& operator=(std::string_view text);
    ~NodeName() { release(); }

    [[nodiscard]] std::size_t size() const noexcept;
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] const char* data() const noexcept { return text_ ? text_ : ""; }
    [[nodiscard]] std::string_view view() const noexcept { return {data(), size()}; }
    [[nodiscard]] std::string str() const { return std::string(view()); }

    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return str(); }

    // Bytes that a name of `length` bytes takes in a list's name storage.
    static constexpr std::size_t stored_size(std::size_t length) {
        return (length < SHORT_LIMIT ? 1 : LONG_HEADER) + length;
    }

private:
    friend class ChildList;

    static constexpr std::size_t SHORT_LIMIT = 0x80;
    static constexpr std::size_t LONG_HEADER = 5;  // four length bytes, then the marker
    static constexpr unsigned char BORROWED_LONG = 0x80;
    static constexpr unsigned char OWNED = 0x81;

    [[nodiscard]] unsigned char marker() const noexcept {
        return static_cast<unsigned char>(text_[-1]);
    }
    [[nodiscard]] bool owned() const noexcept { return text_ != nullptr && marker() == OWNED; }
    void release() noexcept;
    static const char* own(std::string_view text);
    // Writes `text` with its length at `at` (stored_size bytes) and returns where the text
    // begins, for a name borrowed from that storage.
    static const char* store(char* at, std::string_view text) noexcept;

    const char* text_ = nullptr;
};

inline std::size_t NodeName::size() const noexcept {
    if (text_ == nullptr) return 0;
    const unsigned char m = marker();
    if (m < SHORT_LIMIT) return m;
    std::uint32_t length = 0;
    std::memcpy(&length, text_ - LONG_HEADER, sizeof length);
    return length;
}

inline bool operator==(const NodeName& a, const NodeName& b) noexcept {
    return a.view() == b.view();
}
inline bool operator==(const NodeName& a, std::string_view b) noexcept {
    return a.view() == b;
}

inline std::string operator+(std::string_view a, const NodeName& b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b.view());
    return out;
}
inline std::string operator+(const NodeName& a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a.view()).append(b);
    return out;
}
inline std::string operator+(const NodeName& a, const NodeName& b) {
    return a.view() + b;
}

std::ostream& operator<<(std::ostream& out, const NodeName& name);

}  // namespace tarvok
