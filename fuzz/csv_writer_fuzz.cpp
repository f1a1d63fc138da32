// The CSV writer: records of any bytes, through buffers of any size, read back by a reader of
// its own that follows RFC 4180 strictly, must give the fields written, each quoted only when
// it holds a comma, a double quote, CR or LF. Fields are separated by 0x1F and records by 0x1E
// in the input; its first byte picks the buffer size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "export/csv_writer.hpp"

namespace {

using tarvok::fuzz::check;
using Record = std::vector<std::string>;

struct ReadField {
    std::string text;
    bool quoted;
};

// One record from `csv` at `at`, which it advances past the record's LF; none when the bytes
// are not a well-formed record (CRLF is not accepted: the writer ends records in LF alone).
std::optional<std::vector<ReadField>> read_record(std::string_view csv, std::size_t& at) {
    std::vector<ReadField> fields;
    while (true) {
        ReadField field{{}, at < csv.size() && csv[at] == '"'};
        if (field.quoted) {
            ++at;
            while (true) {
                if (at >= csv.size()) return std::nullopt;
                if (csv[at] != '"') {
                    field.text += csv[at++];
                } else if (at + 1 < csv.size() && csv[at + 1] == '"') {
                    field.text += '"';
                    at += 2;
                } else {
                    ++at;
                    break;
                }
            }
        } else {
            while (at < csv.size() && csv[at] != ',' && csv[at] != '\n') {
                if (csv[at] == '"' || csv[at] == '\r') return std::nullopt;
                field.text += csv[at++];
            }
        }
        fields.push_back(std::move(field));
        if (at >= csv.size()) return std::nullopt;
        if (csv[at++] == '\n') return fields;
        if (csv[at - 1] != ',') return std::nullopt;
    }
}

bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// One in-memory file for every run: rewound and emptied each time.
int memory_file() {
    static const int fd = ::memfd_create("csv", MFD_CLOEXEC);
    return fd;
}

std::string written(const std::vector<Record>& records, std::size_t buffer_size) {
    const int fd = memory_file();
    check(fd >= 0 && ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0, "a memory file");
    {
        tarvok::CsvWriter writer(fd, buffer_size);
        for (const Record& record : records) {
            const std::vector<std::string_view> fields(record.begin(), record.end());
            check(!writer.write_record(fields), "a record is written");
        }
        check(!writer.flush(), "the records are flushed");
    }
    std::string csv(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    check(::pread(fd, csv.data(), csv.size(), 0) == static_cast<ssize_t>(csv.size()),
          "the file reads back");
    return csv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t buffer_size = data[0] < 0xF0 ? data[0] + 1u : 8192;
    const std::string_view input = tarvok::fuzz::as_text(data + 1, size - 1);
    std::vector<Record> records(1, Record(1));
    for (const char c : input) {
        if (c == '\x1E') {
            records.emplace_back(1);
        } else if (c == '\x1F') {
            records.back().emplace_back();
        } else {
            records.back().back() += c;
        }
    }

    const std::string csv = written(records, buffer_size);
    std::size_t at = 0;
    for (const Record& record : records) {
        const auto read = read_record(csv, at);
        check(read.has_value(), "the writer's output is well-formed CSV", csv);
        check(read->size() == record.size(), "a record reads back with its field count", csv);
        for (std::size_t i = 0; i < record.size(); ++i) {
            check((*read)[i].text == record[i], "each field reads back as written", csv);
            check((*read)[i].quoted == needs_quotes(record[i]), "quoted only when needed", csv);
        }
    }
    check(at == csv.size(), "nothing follows the last record", csv);
    return 0;
}
