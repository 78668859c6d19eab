#include "platform/core/CappedFile.h"

#include "platform/core/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool WriteAllTo(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int CappedFile::OpenPlain() {
    // O_NONBLOCK: a pipe that someone put at the name must not hold the game up at its open.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd;
    do fd = ::open(path_.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP) {
        // A link where the file belongs: the link goes, never what it points to.
        if (::unlink(path_.c_str()) != 0) return -1;
        do fd = ::open(path_.c_str(), flags, 0644);
        while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    size_ = static_cast<uint64_t>(st.st_size);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return fd;
}

bool CappedFile::Open(const std::string& path, std::string& error) {
    Close();
    path_ = path;
    fd_ = OpenPlain();
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (size_ > cap_) Rotate();
    return fd_ >= 0;
}

void CappedFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

void CappedFile::Rotate() {
    const std::string older = path_ + ".1";
    if (size_ <= cap_ + cap_ / 2) {
        // rename replaces whatever has the older copy's name, a link too, without following it.
        ::rename(path_.c_str(), older.c_str());
    } else {
        // Grown far past the cap (by an earlier version, or by hand): its last cap bytes, from a line's
        // start, become the older copy; the rest goes.
        int in = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        std::string tail;
        if (in >= 0) {
            tail.resize(static_cast<size_t>(cap_));
            ssize_t got = ::pread(in, tail.data(), tail.size(), static_cast<off_t>(size_ - cap_));
            tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
            ::close(in);
            if (size_t nl = tail.find('\n'); nl != std::string::npos) tail.erase(0, nl + 1);
        }
        std::string error;
        ReplaceFile(older, tail, error);  // the older copy is only kept where it can be
        ::unlink(path_.c_str());
    }
    ::close(fd_);
    // A failed rename leaves the file in place; it starts again from empty, so it stays within its cap.
    fd_ = OpenPlain();
    if (fd_ >= 0 && size_ > 0) {
        if (::ftruncate(fd_, 0) == 0) size_ = 0;
    }
}

bool CappedFile::Append(std::string_view text, std::string& error) {
    if (fd_ < 0) {
        error = "not open";
        return false;
    }
    // The name may have moved on (removed by hand, or rotated by another copy of the game that
    // shares the folder): the lines go where the name is now.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) {
        ::close(fd_);
        fd_ = OpenPlain();
    }
    if (fd_ >= 0 && size_ > 0 && size_ + text.size() > cap_) Rotate();
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!WriteAllTo(fd_, text.data(), text.size())) {
        error = std::strerror(errno);
        return false;
    }
    size_ += text.size();
    return true;
}

}  // namespace platform
