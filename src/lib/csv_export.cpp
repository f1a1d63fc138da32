#include "csv_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <vector>

#include "csv_writer.hpp"
#include "expected.hpp"
#include "os_error.hpp"

namespace tarvok {
namespace {

// `path` without trailing separators and trailing "." components, which name nothing. A root
// and a leading "." are components in their own right and stay.
std::string_view trim_tail(std::string_view path) {
    while (true) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (!path.ends_with("/.")) return path;
        path.remove_suffix(1);
    }
}

ExportFailure failure(std::error_code error) {
    return {error, error.category() == std::system_category() ? os_error_message(error.value())
                                                              : error.message()};
}

// Closes on every path out of the export; only the success path asks whether closing worked,
// since a failure already has its own error to report.
class OutputFile {
public:
    explicit OutputFile(int fd) : fd_(fd) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int fd() const { return fd_; }

    std::error_code close() {
        const int fd = fd_;
        fd_ = -1;
        // Linux releases the descriptor even when close is interrupted; retrying could close
        // a descriptor another thread has opened since.
        if (::close(fd) != 0 && errno != EINTR) return {errno, std::system_category()};
        return {};
    }

private:
    int fd_;
};

Expected<int, std::error_code> create_file(const std::string& path) {
    while (true) {
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EINTR) return std::error_code(errno, std::system_category());
    }
}

std::error_code write_all_rows(CsvWriter& writer, const FileNode& root) {
    constexpr std::array<std::string_view, 4> HEADER{"Path", "Name", "Type", "Size (bytes)"};
    if (auto error = writer.write_record(HEADER)) return error;
    if (auto error = write_node_rows(writer, root, {})) return error;
    return writer.flush();
}

std::error_code write_row(CsvWriter& writer, std::string_view path, const FileNode& node) {
    std::array<char, 20> digits{};  // 18446744073709551615 at most
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), node.size).ptr;
    const std::array<std::string_view, 4> fields{
        path, node.name, node.is_dir ? "Directory" : "File",
        std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()))};
    return writer.write_record(fields);
}

}  // namespace

std::string export_file_path(std::string_view path_input) {
    const std::string_view path = trim_tail(path_input);
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return join_path(path, EXPORT_FILE_NAME);
    const std::string_view parent =
        slash == std::string_view::npos ? std::string_view() : trim_tail(path.substr(0, slash + 1));
    return join_path(parent, EXPORT_FILE_NAME);
}

ExportOutcome export_csv(const FileNode& export_root, std::string_view path_input) {
    std::string file_path = export_file_path(path_input);
    const auto fd = create_file(file_path);
    if (!fd) return failure(fd.error());
    OutputFile file(fd.value());
    {
        CsvWriter writer(file.fd());
        if (auto error = write_all_rows(writer, export_root)) return failure(error);
    }
    if (auto error = file.close()) return failure(error);
    return file_path;
}

// Walks with an explicit stack and one shared path buffer: a directory chain as deep as a file
// system allows must not exhaust the thread's stack, and a node's path is only ever its
// parent's path plus one name.
std::error_code write_node_rows(CsvWriter& writer, const FileNode& node,
                                std::string_view parent_path) {
    struct Frame {
        const FileNode* node;
        std::size_t next_child;
        std::size_t path_length;
    };
    std::string path(parent_path);
    std::vector<Frame> stack;
    const auto visit = [&](const FileNode& current) {
        if (!path.empty() && path.back() != '/') path.push_back('/');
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
        path.resize(top.path_length);
        if (auto error = visit(top.node->children[top.next_child++])) return error;
    }
    return {};
}

}  // namespace tarvok
