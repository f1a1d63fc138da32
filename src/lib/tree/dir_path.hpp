#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/os_rules.hpp"

namespace tarvok {

// A directory's full path as its own name and a shared link to its parent's path, ending in the
// scanned path itself: each directory name is stored once however deep the tree, and the text
// is put together only when someone asks for it. Holders share links across threads.
class DirPath {
public:
    DirPath() = default;  // not known
    DirPath(const DirPath& other) noexcept;
    DirPath(DirPath&& other) noexcept : link_(other.link_) { other.link_ = nullptr; }
    DirPath& operator=(const DirPath& other) noexcept;
    DirPath& operator=(DirPath&& other) noexcept;
    ~DirPath() { release(link_); }

    // The path `text` exactly as given.
    static DirPath whole(std::string_view text);
    // The path of the subdirectory `name` of this one (unknown when this one is).
    [[nodiscard]] DirPath child(std::string_view name) const;

    [[nodiscard]] bool known() const { return link_ != nullptr; }
    // Every name joined to the one above by append_path_name; empty when not known.
    [[nodiscard]] std::string text(OsRules rules = NATIVE_OS_RULES) const;

private:
    struct Link;
    static void release(Link* link) noexcept;

    Link* link_ = nullptr;
};

}  // namespace tarvok
