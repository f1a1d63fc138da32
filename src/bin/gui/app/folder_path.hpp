#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvok::gui {

// A folder path as the path field and the messages show it: ill-formed UTF-8 as U+FFFD, control
// characters as their pictures.
std::string shown_path(std::string_view bytes);

// The folder the path field names. The field holds text; a folder given by its bytes (on the
// command line or by the picker) that this text does not spell keeps those bytes beside it, and
// they name the folder for as long as the field shows the text they were given with. Once the
// user edits the field, what they typed is the path.
class FolderPath {
public:
    // Fills the field with `bytes`, returning the text it shows.
    std::string fill(std::string bytes);

    // The user changed the field's text.
    void edited() { kept_.reset(); }

    // The path to scan and export for the field's `text`.
    [[nodiscard]] std::string_view path_for(const std::string& text) const;

private:
    struct Kept {
        std::string shown;
        std::string bytes;
    };
    std::optional<Kept> kept_;
};

}  // namespace tarvok::gui
