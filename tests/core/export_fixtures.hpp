#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "export/csv_export.hpp"
#include "temp_dir.hpp"
#include "tree_fixtures.hpp"

namespace tarvok::testing {

// The outcome in words, so that a failed check says what the export did.
inline std::string describe(const ExportOutcome& outcome) {
    if (outcome) return "written to " + outcome.value();
    return "failed (" + std::to_string(outcome.error().code.value()) +
           "): " + outcome.error().text +
           (outcome.error().earlier_export_overwritten ? ", earlier export overwritten" : "");
}

inline std::string written_to(const std::string& file) {
    return "written to " + file;
}

inline std::string failed_with(int error_number, const std::string& text) {
    return "failed (" + std::to_string(error_number) + "): " + text;
}

// What a folder holds, hidden entries included: each name with the bytes of a file, or what
// else it is.
using FolderContents = std::map<std::string, std::string>;

inline FolderContents folder_contents(const std::filesystem::path& folder) {
    FolderContents contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            contents[name] = "<link to " + std::filesystem::read_symlink(entry).string() + ">";
        } else if (entry.is_directory()) {
            contents[name] = "<folder>";
        } else if (entry.is_regular_file()) {
            contents[name] = read_file(entry.path());
        } else {
            contents[name] = "<special file>";  // never opened: a pipe would block
        }
    }
    return contents;
}

// A folder of `files` files with long names: some 30 bytes of export per file.
inline FileNode wide_tree(int files) {
    FileNode root = make_root("/data/wide");
    for (int i = 0; i < files; ++i) add(root, "file-number-" + std::to_string(i) + ".dat", 1);
    return root;
}

}  // namespace tarvok::testing
