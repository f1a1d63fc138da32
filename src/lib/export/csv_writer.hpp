#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace tarvok {

// Comma-separated records with LF terminators, written to a file descriptor it does not own.
// A field is quoted only when it holds a comma, a double quote, CR or LF, with inner quotes
// doubled; nothing else is altered, so every byte of a name survives a round trip through a
// standard CSV reader.
//
// The first failed write is sticky: everything after it is dropped and reported as that same
// error, so the file keeps exactly the bytes that reached it before the failure.
class CsvWriter {
public:
    static constexpr std::size_t DEFAULT_BUFFER_SIZE = 8192;
    // Writes nowhere: the writer only counts what the records would take in a file.
    struct CountOnly {};

    explicit CsvWriter(int fd, std::size_t buffer_size = DEFAULT_BUFFER_SIZE);
    explicit CsvWriter(CountOnly);
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;
    // Writes out what is still buffered, ignoring errors.
    ~CsvWriter();

    std::error_code write_record(std::span<const std::string_view> fields);
    // Hands everything buffered to the file.
    std::error_code flush();
    // How many bytes the file has taken so far (counted alone, how many it would have).
    [[nodiscard]] std::uint64_t bytes_written() const { return written_; }

private:
    void put(std::string_view bytes);
    void put_field(std::string_view field);
    void drain();

    static constexpr int NO_FILE = -1;

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
    std::error_code error_;
};

}  // namespace tarvok
