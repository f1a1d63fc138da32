#include "export/csv_export.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/expected.hpp"
#include "export/csv_writer.hpp"
#include "export/export_file.hpp"
#include "system/os_error.hpp"

namespace tarvok {
namespace {

// `path` without trailing separators and trailing "." components, which name nothing. A root
// (or drive) and a leading "." are components in their own right and stay.
std::string_view trim_tail(std::string_view path, OsRules rules) {
    // At least one character stays, so "./." shrinks to "." and not to nothing.
    const std::size_t keep = std::max<std::size_t>(root_length(path, rules), 1);
    while (true) {
        while (path.size() > keep && is_path_separator(path.back(), rules)) path.remove_suffix(1);
        // The size test comes first and guarantees two characters, so size() - 2 is in range. The
        // dot of "a." or ".." follows no separator and stays.
        const bool dot_component = path.size() > keep && path.back() == '.' &&
                                   is_path_separator(path[path.size() - 2], rules);
        if (!dot_component) return path;
        path.remove_suffix(1);
    }
}

ExportFailure failure(std::error_code error, bool earlier_export_overwritten = false) {
    return {error,
            error.category() == std::system_category() ? os_error_message(error.value())
                                                       : error.message(),
            earlier_export_overwritten};
}

std::error_code write_all_rows(CsvWriter& writer, const FileNode& root) {
    constexpr std::array<std::string_view, 4> HEADER{"Path", "Name", "Type", "Size (bytes)"};
    if (auto error = writer.write_record(HEADER)) return error;
    if (auto error = write_node_rows(writer, root, {})) return error;
    // Flushed here because the writer's destructor discards the error of its own flush.
    return writer.flush();
}

std::error_code write_row(CsvWriter& writer, std::string_view path, const FileNode& node) {
    std::array<char, 20> digits{};  // 18446744073709551615 at most
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), node.size).ptr;
    // to_chars adds no terminator, so the view's length comes from end.
    const std::array<std::string_view, 4> fields{
        path, node.name, node.is_dir ? "Directory" : "File",
        std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()))};
    return writer.write_record(fields);
}

// The bytes the export of `root` takes, counted without writing them.
std::uint64_t export_size(const FileNode& root) {
    CsvWriter counter{CsvWriter::CountOnly{}};
    (void)write_all_rows(counter, root);
    return counter.bytes_written();
}

}  // namespace

std::string export_file_path(std::string_view path_input, OsRules rules) {
    const std::string_view path = trim_tail(path_input, rules);
    const std::size_t root = root_length(path, rules);
    std::size_t name_start = path.size();
    while (name_start > root && !is_path_separator(path[name_start - 1], rules)) --name_start;
    const std::string_view last = path.substr(name_start);
    // Cutting the last component gives the parent only when it is a real name: "/data/photos/"
    // leads to a file in "/data". For a root, "." or ".." the file goes inside the folder itself.
    if (last.empty() || last == "." || last == "..")
        return join_path(path, EXPORT_FILE_NAME, rules);
    return join_path(trim_tail(path.substr(0, name_start), rules), EXPORT_FILE_NAME, rules);
}

ExportOutcome export_csv(const FileNode& export_root, std::string_view path_input) {
    std::string file_path = export_file_path(path_input);
    auto opened = ExportFile::open(file_path);
    if (!opened) return failure(opened.error());
    ExportFile& file = opened.value();
    // In place, the earlier export changes with the first byte written: room for all first.
    if (file.in_place()) {
        if (auto error = file.reserve(export_size(export_root))) return failure(error);
    }
    {
        CsvWriter writer(file.fd());
        if (auto error = write_all_rows(writer, export_root)) {
            return failure(error, file.overwrites_earlier() && writer.bytes_written() > 0);
        }
    }
    if (auto error = file.commit()) return failure(error, file.overwrites_earlier());
    return file_path;
}

// Walks with an explicit stack and one shared path buffer: a directory chain as deep as a file
// system allows must not exhaust the thread's stack, and a node's path is only ever its
// parent's path plus one name.
std::error_code write_node_rows(CsvWriter& writer, const FileNode& node,
                                std::string_view parent_path) {
    // A node whose children are still being written; path_length is where to cut the shared path
    // to get back to that node's own.
    struct Frame {
        const FileNode* node;
        std::size_t next_child;
        std::size_t path_length;
    };
    std::string path(parent_path);
    std::vector<Frame> stack;
    const auto visit = [&](const FileNode& current) {
        if (!path.empty() && !is_path_separator(path.back())) path.push_back(path_separator());
        path += current.name;
        if (!current.children.empty()) stack.push_back({&current, 0, path.size()});
        return write_row(writer, path, current);
    };
    if (auto error = visit(node)) return error;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child == top.node->children.size()) {
            stack.pop_back();
            continue;
        }
        // Drops what the previous child's subtree appended: after "/a/b/c", the frame of "/a"
        // holds 2 and cuts the path to "/a" for its next child.
        path.resize(top.path_length);
        // The index advances before visit runs, because visit may push a frame and reallocate the
        // stack, leaving top dangling.
        if (auto error = visit(top.node->children[top.next_child++])) return error;
    }
    return {};
}

}  // namespace tarvok
