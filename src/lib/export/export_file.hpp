#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "base/expected.hpp"
#include "base/os_rules.hpp"

namespace tarvok {

// The file an export writes, put in place of the earlier export only once it is complete, so
// that a full disk, a removed volume or a killed program never leaves a cut-off file where the
// last good one was. One implementation per system (export_file_<system>.cpp).
//
// Used on one thread, the export's: open, write through fd() (write_some), then commit.
//   - open makes a new file beside `path` under a hidden name no other file has (created
//     exclusively, so it never follows a link or meets a user's file or a concurrent export's).
//     It gets the permissions a plain create gives (the umask; the folder's inherited ones on
//     Windows). Replacing a regular file on Linux, it takes that file's read and write
//     permissions and, where the system lets it, its owner and group instead, as writing over
//     the file kept them; on Windows a hidden or system file gives way to a normal one.
//   - Where no file can be made beside `path` (a folder the user may not write, holding an
//     export file that they may), the file at `path` itself is opened and emptied, as a plain
//     save would; on Linux it is then never a link's target.
//   - An earlier export that the user may not write (read-only) is left as it is: open fails
//     with the system's access-denied error. A folder in the file's place fails too (EISDIR;
//     access denied on Windows).
//   - commit writes the file through to the disk, closes it and renames it over `path`.
// The object owns the descriptor and the new file. Destroyed before a successful commit, it
// closes the descriptor and removes the new file, leaving the earlier export byte for byte as
// it was (written in place, the file keeps what reached it).
class ExportFile {
public:
    static Expected<ExportFile, std::error_code> open(const std::string& path);

    ExportFile(ExportFile&& other) noexcept;
    ExportFile& operator=(ExportFile&&) = delete;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile();

    // The descriptor to write to, until commit.
    [[nodiscard]] int fd() const { return fd_; }

    std::error_code commit();

private:
    ExportFile(int fd, std::string path, std::string temporary_path);
    // Whether the file is written in place of the earlier one rather than beside it.
    [[nodiscard]] bool in_place() const { return temporary_path_.empty(); }
    void discard();

    int fd_;
    std::string path_;
    std::string temporary_path_;  // empty when written in place, and once committed
};

// The hidden name beside `path` that an export is written under before it takes the place of
// `path`: ".<file name>.<16 hex digits of `random`>.tmp" in the same folder. Scans and file
// managers pass over it, and the random part keeps apart exports that run at once.
std::string temporary_path_beside(std::string_view path, std::uint64_t random,
                                  OsRules rules = NATIVE_OS_RULES);

// A fresh random number from the system's source, for temporary_path_beside.
std::uint64_t random_name_part();

}  // namespace tarvok
