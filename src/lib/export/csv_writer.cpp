#include "export/csv_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "system/file_system.hpp"

namespace tarvok {
namespace {

// A write that returned 0 has no errno of its own to report.
class WriteZeroCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "write-zero"; }
    std::string message(int) const override { return "failed to write whole buffer"; }
};

std::error_code write_zero_error() {
    static const WriteZeroCategory category;
    return {1, category};
}

// A plain loop: find_first_of searches the set once per byte of the field, which made this
// test the most expensive step of an export.
bool needs_quotes(std::string_view field) {
    return std::any_of(field.begin(), field.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// Writes all of `bytes`, resuming after short writes, and adds to `total` what the file took.
// A write that accepts nothing counts as a failure so a stuck device cannot loop forever.
std::error_code write_all(int fd, const char* bytes, std::size_t size, std::uint64_t& total) {
    while (size > 0) {
        const auto written = write_some(fd, bytes, size);
        if (!written) return written.error();
        if (written.value() == 0) return write_zero_error();
        bytes += written.value();
        size -= written.value();
        total += written.value();
    }
    return {};
}

}  // namespace

CsvWriter::CsvWriter(int fd, std::size_t buffer_size)
    : fd_(fd), buffer_(std::max<std::size_t>(buffer_size, 1)) {}

CsvWriter::CsvWriter(CountOnly) : fd_(NO_FILE), buffer_(DEFAULT_BUFFER_SIZE) {}

CsvWriter::~CsvWriter() {
    (void)flush();
}

std::error_code CsvWriter::write_record(std::span<const std::string_view> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) put(",");
        put_field(fields[i]);
    }
    put("\n");
    return error_;
}

std::error_code CsvWriter::flush() {
    drain();
    return error_;
}

void CsvWriter::put_field(std::string_view field) {
    if (!needs_quotes(field)) {
        put(field);
        return;
    }
    put("\"");
    for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos;) {
        put(field.substr(0, quote + 1));
        put("\"");
        field.remove_prefix(quote + 1);
    }
    put(field);
    put("\"");
}

void CsvWriter::put(std::string_view bytes) {
    while (!error_ && !bytes.empty()) {
        const std::size_t room = buffer_.size() - used_;
        const std::size_t n = std::min(room, bytes.size());
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == buffer_.size()) drain();
    }
}

void CsvWriter::drain() {
    if (error_ || used_ == 0) return;
    if (fd_ == NO_FILE) {
        written_ += used_;
    } else {
        error_ = write_all(fd_, buffer_.data(), used_, written_);
    }
    used_ = 0;
}

}  // namespace tarvok
