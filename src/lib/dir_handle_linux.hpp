/*
 * Owns at most one directory descriptor and closes it when replaced or destroyed; copying is
 * disabled so that two owners cannot close the same one.
 */
#pragma once

#include <unistd.h>

namespace tarvok {

// An open directory descriptor, or none.
class DirHandle {
public:
    DirHandle() = default;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle() { close(); }

    void adopt(int fd) {
        close();
        fd_ = fd;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        // Makes a repeated close harmless.
        fd_ = -1;
    }
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace tarvok
