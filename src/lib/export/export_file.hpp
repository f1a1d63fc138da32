#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/expected.hpp"
#include "base/os_rules.hpp"

namespace tarvok {

// The file an export writes, put in place of the earlier export only once it is complete, so
// that a full disk, a removed volume or a killed program never leaves a cut-off file where the
// last good one was, and so that nobody else gets at the export on the way. One implementation
// per system (export_file_<system>.cpp).
//
// Used on one thread, the export's: open, reserve when in_place(), write through fd()
// (write_some), then commit.
//   - open makes a new file beside `path` under a hidden name no other file has, created
//     exclusively: never an existing file, never through a link, never another window's export.
//     It is checked through its descriptor: a regular file with no other link.
//   - Who may open it. Linux: replacing a regular file of the user's own, the new file is
//     created readable and writable by the user alone and takes that file's read and write
//     bits (its group's only with its group, where the system lets the group be kept) once its
//     content is complete, just before the rename. Replacing another user's regular file, the
//     same holds only where its owner can be kept (the system lets the user give files away, as
//     root may): the new file is given to that owner and group at once. Otherwise (no earlier
//     file, a link or a pipe in its place, or another user's file whose owner cannot be kept)
//     it is created with the permissions any new file gets (the umask, or the folder's default
//     access list) and keeps them. So while it is written nobody can open it but the user and
//     whom the finished file lets in anyway: another user's descriptor on it gains nothing, and
//     another user's file lends its permissions to nothing. Execute and set-id bits are never
//     given. Windows: the folder's inherited permissions, and no other handle on the file at
//     all until it is closed; a hidden or system file gives way to a normal one.
//   - Where no file can be made beside `path` (a folder the user may not write, holding an
//     export file that they may), the file at `path` itself is written: in_place(). open then
//     changes none of its bytes, and on Linux never takes a link's target. reserve(size) makes
//     room for the whole export first, so that a full disk or a file size limit stops the
//     export before the earlier one is touched; where the file system cannot reserve space the
//     export goes on without. Either way, what fails after the first byte has been written
//     leaves the earlier export overwritten in part (overwrites_earlier() says whether there
//     was one to lose).
//   - An earlier export that the user may not write (read-only) is left as it is: open fails
//     with the system's access-denied error. A folder in the file's place fails too (EISDIR;
//     access denied on Windows).
//   - commit gives the file its permissions (above), writes it through to the disk, checks
//     that its hidden name still names it and that no other name was linked to it (on Windows,
//     where nothing else can open it, the link alone): someone else's link or swap makes the
//     export fail, with the earlier one left as it was. Then it closes the file and renames it
//     over `path`. In place, it cuts the file where the export ends and writes it through.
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

    // Whether the file is written in place of the earlier one rather than beside it.
    [[nodiscard]] bool in_place() const { return in_place_; }

    // Whether writing changes an earlier export: in place, over a file that held bytes.
    [[nodiscard]] bool overwrites_earlier() const { return overwrites_earlier_; }

    // Before the first write, in place: room for the export's `size` bytes, or why there is
    // none (nothing of the earlier export has changed then). Beside the earlier export, and
    // where the file system cannot reserve, it does nothing.
    std::error_code reserve(std::uint64_t size);

    std::error_code commit();

private:
    // The file a descriptor holds, to find it again by name: device and inode number on Linux,
    // volume and file index on Windows; and its owner where the system has one.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t number = 0;
        std::uint64_t owner = 0;
    };

    ExportFile(int fd, std::string path, std::string temporary_path);
    void discard();

    int fd_;
    std::string path_;
    std::string temporary_path_;  // empty when written in place, and once committed
    bool in_place_ = false;
    bool overwrites_earlier_ = false;
    Identity made_;                                // the new file as open made it
    std::optional<std::uint32_t> mode_at_commit_;  // permission bits it takes once complete
};

// Why commit refused to put a new file in place: someone else reached it while it was written.
enum class ExportCheck {
    LINKED = 1,    // another name was linked to it
    REPLACED = 2,  // its hidden name was removed or given to another file
};

std::error_code make_error_code(ExportCheck check);

// The hidden name beside `path` that an export is written under before it takes the place of
// `path`: ".<file name>.<16 hex digits of `random`>.tmp" in the same folder. Scans and file
// managers pass over it, and the random part keeps apart exports that run at once.
std::string temporary_path_beside(std::string_view path, std::uint64_t random,
                                  OsRules rules = NATIVE_OS_RULES);

// A fresh random number from the system's source, for temporary_path_beside.
std::uint64_t random_name_part();

}  // namespace tarvok
