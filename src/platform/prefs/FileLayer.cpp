#include "platform/prefs/FileLayer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

int PosixFileLayer::Stat(const std::filesystem::path& path, Kind& kind, uint64_t& size) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    kind = S_ISREG(st.st_mode)   ? Kind::File
           : S_ISDIR(st.st_mode) ? Kind::Folder
           : S_ISLNK(st.st_mode) ? Kind::Link
                                 : Kind::Other;
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

int PosixFileLayer::Open(const std::filesystem::path& path, Mode mode, Handle& handle) {
    // O_EXCL with O_CREAT fails on any existing name, a dangling link included.
    const int flags = mode == Mode::Read ? O_RDONLY | O_NOFOLLOW | O_CLOEXEC
                                         : O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd;
    do fd = ::open(path.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int PosixFileLayer::Read(Handle handle, char* buffer, size_t size, size_t& got) {
    ssize_t n;
    do n = ::read(handle, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    got = static_cast<size_t>(n);
    return 0;
}

int PosixFileLayer::Write(Handle handle, const char* buffer, size_t size, size_t& wrote) {
    ssize_t n;
    do n = ::write(handle, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    wrote = static_cast<size_t>(n);
    return 0;
}

int PosixFileLayer::Sync(Handle handle) { return ::fsync(handle) == 0 ? 0 : errno; }

// Not repeated on EINTR: on Linux the descriptor is gone whatever close returns.
int PosixFileLayer::Close(Handle handle) { return ::close(handle) == 0 ? 0 : errno; }

int PosixFileLayer::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileLayer::SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int r = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; their names are as durable as they get.
    return r == EINVAL || r == ENOTSUP ? 0 : r;
}

int PosixFileLayer::Remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) == 0) return 0;
    const int e = errno;
    if (e != EISDIR && e != EPERM) return e;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int PosixFileLayer::MakeFolder(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return ec ? (ec.value() != 0 ? ec.value() : EIO) : 0;
}

int PosixFileLayer::List(const std::filesystem::path& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return errno;
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        errno = 0;
    }
    const int r = errno;
    ::closedir(d);
    return r;
}

int PosixFileLayer::Lock(const std::filesystem::path& path, Handle& handle) {
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno == EAGAIN ? EWOULDBLOCK : errno;
        ::close(fd);
        return e;
    }
    handle = fd;
    return 0;
}

std::shared_ptr<FileLayer> DefaultFileLayer() {
    static std::shared_ptr<FileLayer> layer = std::make_shared<PosixFileLayer>();
    return layer;
}

std::string FileErrorText(int error) {
    if (error == files::kEndedEarly) return "the file changed while it was read";
    return std::strerror(error);
}

namespace files {

std::string Fault::Text() const { return std::string(op ? op : "?") + ": " + FileErrorText(error); }

Fault ReadAll(FileLayer& layer, const std::filesystem::path& path, uint64_t size, std::string& text) {
    text.clear();
    FileLayer::Handle h = -1;
    if (int e = layer.Open(path, FileLayer::Mode::Read, h)) return {"open", e};
    char buffer[16384];
    Fault fault;
    for (;;) {
        size_t got = 0;
        if (int e = layer.Read(h, buffer, sizeof buffer, got)) {
            fault = {"read", e};
            break;
        }
        if (got == 0) break;
        text.append(buffer, got);
    }
    // What was read is complete; an error while letting go of the handle changes nothing of it.
    layer.Close(h);
    // Fewer bytes than the stat gave: the file shrank or was rewritten in place meanwhile, and the
    // text read is a mix of two files, not the file.
    if (!fault && text.size() < size) fault = {"read", kEndedEarly};
    return fault;
}

Fault WriteAll(FileLayer& layer, const std::filesystem::path& path, const std::string& text) {
    FileLayer::Handle h = -1;
    if (int e = layer.Open(path, FileLayer::Mode::Create, h)) return {"open", e};
    Fault fault;
    size_t done = 0;
    while (done < text.size()) {
        size_t wrote = 0;
        if (int e = layer.Write(h, text.data() + done, text.size() - done, wrote)) {
            fault = {"write", e};
            break;
        }
        if (wrote == 0) {  // no progress and no reason: taken for a full disk rather than spun on
            fault = {"write", ENOSPC};
            break;
        }
        done += wrote;
    }
    if (!fault)
        if (int e = layer.Sync(h)) fault = {"fsync", e};
    // A failed close can be the first report of a failed write (on network file systems).
    if (int e = layer.Close(h); e && !fault) fault = {"close", e};
    return fault;
}

Fault WriteNew(FileLayer& layer, const std::filesystem::path& path, const std::string& text, std::filesystem::path& used) {
    // The process id keeps two copies of the game apart; the count, one copy's saves (and any name a
    // leftover of an earlier process with the same id still holds).
    static std::atomic<unsigned> count{0};
    Fault fault;
    for (int tries = 0; tries < 64; ++tries) {
        used = path;
        used += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
        fault = WriteAll(layer, used, text);
        if (!(fault.error == EEXIST && std::string(fault.op) == "open")) return fault;
    }
    return fault;
}

}  // namespace files
}  // namespace platform
