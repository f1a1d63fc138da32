#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "system/long_path.hpp"

namespace tarvok::testing {

// A fresh folder under the system's temporary folder, removed with everything in it: through
// the \\?\ form, so that trees past 260 characters go too.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path_ =
            std::filesystem::temp_directory_path() / ("tarvok-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(tarvok::long_path(str())), ignored);
    }
    [[nodiscard]] std::string str() const { return tarvok::from_wide(path_.wstring()); }

private:
    std::filesystem::path path_;
};

}  // namespace tarvok::testing
