#pragma once

#include <string>
#include <utility>

namespace tarvok {

// Windows has no call that opens a name relative to an open directory for listing, so a
// directory is known by its full path in the \\?\ form, which reaches past 260 characters.
class DirHandle {
public:
    void adopt(std::wstring path) { path_ = std::move(path); }
    void close() { path_ = {}; }
    [[nodiscard]] const std::wstring& path() const { return path_; }
    [[nodiscard]] bool is_open() const { return !path_.empty(); }

private:
    std::wstring path_;
};

}  // namespace tarvok
