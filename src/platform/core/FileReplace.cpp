/*
 * Writes the text to a new temporary file in the target's own folder, where a rename cannot cross
 * file systems, and renames it only once all writes and the close have succeeded. Any earlier
 * failure deletes the temporary file and leaves the target alone.
 */
#include "platform/core/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

bool ReplaceFile(const std::string& path, std::string_view text, std::string& error) {
    static std::atomic<unsigned> count{0};
    std::string tmp;
    int fd = -1;
    // O_EXCL fails on any name that is taken, a dangling link too: the next name is tried.
    for (int tries = 0; tries < 64 && fd < 0; ++tries) {
        // The process id keeps two processes apart, the atomic counter two threads or calls.
        tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
        do fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    int e = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            e = n == 0 ? ENOSPC : errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(tmp.c_str());
        error = std::strerror(e);
        return false;
    }
    return true;
}

}  // namespace platform
