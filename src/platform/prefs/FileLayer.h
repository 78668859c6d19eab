// The file operations under the preference store, behind one small interface: the store never calls
// the operating system itself. The desktop uses the POSIX layer; tests put a layer in between that
// fails any operation or stops dead at the N-th call, and other platforms may bring a layer of their
// own (the browser's file system is reached the same way).
//
// Every operation returns 0 or an errno value (ENOENT, EIO, ENOSPC, ...) and never throws. A read or
// write may move fewer bytes than asked (a short read or write); the caller goes on from there. What
// counts as durable follows POSIX: a file's bytes after Sync of an open handle, a file's name (a new
// file, a rename, a removal) after SyncFolder of its folder.
//
// No operation follows a symbolic link at the last part of a path: a link is reported as a link,
// opening one fails (ELOOP or EEXIST), and a rename or removal acts on the link itself. So nothing
// found in a data folder can make the store read or write a file elsewhere.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FileLayer {
public:
    using Handle = int;
    enum class Kind { File, Folder, Link, Other };
    enum class Mode {
        Read,    // an existing file, from its start (a link: ELOOP)
        Create,  // a new file: EEXIST when anything has the name already, a link or a dangling link too
    };

    virtual ~FileLayer() = default;

    // Kind and size in bytes of what `path` names (a link is Kind::Link). ENOENT when nothing is there.
    virtual int Stat(const std::filesystem::path& path, Kind& kind, uint64_t& size) = 0;
    virtual int Open(const std::filesystem::path& path, Mode mode, Handle& handle) = 0;
    // Up to `size` bytes into `buffer`; `got` 0 at the end of the file.
    virtual int Read(Handle handle, char* buffer, size_t size, size_t& got) = 0;
    // Up to `size` bytes from `buffer`; `wrote` says how many went.
    virtual int Write(Handle handle, const char* buffer, size_t size, size_t& wrote) = 0;
    // The file's bytes reach the disk.
    virtual int Sync(Handle handle) = 0;
    // The handle is released even when an error is returned.
    virtual int Close(Handle handle) = 0;
    // Replaces `to` (atomically on the same folder).
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // The names in `folder` (created, renamed, removed files) reach the disk.
    virtual int SyncFolder(const std::filesystem::path& folder) = 0;
    // Removes a file, a link or an empty folder.
    virtual int Remove(const std::filesystem::path& path) = 0;
    // Creates the folder and its parents; 0 when it exists already.
    virtual int MakeFolder(const std::filesystem::path& path) = 0;
    // The names in `folder` (without "." and "..").
    virtual int List(const std::filesystem::path& folder, std::vector<std::string>& names) = 0;
    // Takes the exclusive lock of the lock file `path` (created when missing) for as long as the
    // handle is open; EWOULDBLOCK at once when another handle holds it. Close lets it go, and so
    // does the end of the process, however it ends.
    virtual int Lock(const std::filesystem::path& path, Handle& handle) = 0;
};

// The operating system's files through POSIX calls (interrupted calls are repeated).
class PosixFileLayer : public FileLayer {
public:
    int Stat(const std::filesystem::path& path, Kind& kind, uint64_t& size) override;
    int Open(const std::filesystem::path& path, Mode mode, Handle& handle) override;
    int Read(Handle handle, char* buffer, size_t size, size_t& got) override;
    int Write(Handle handle, const char* buffer, size_t size, size_t& wrote) override;
    int Sync(Handle handle) override;
    int Close(Handle handle) override;
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int SyncFolder(const std::filesystem::path& folder) override;
    int Remove(const std::filesystem::path& path) override;
    int MakeFolder(const std::filesystem::path& path) override;
    int List(const std::filesystem::path& folder, std::vector<std::string>& names) override;
    int Lock(const std::filesystem::path& path, Handle& handle) override;
};

// The layer stores use unless they are given another.
std::shared_ptr<FileLayer> DefaultFileLayer();

// "no such file or directory" and the like, for log lines.
std::string FileErrorText(int error);

// Whole-file reads and writes on any layer.
namespace files {

// Where a whole-file read or write broke off: the operation and its error (0: it did not).
struct Fault {
    const char* op = nullptr;
    int error = 0;
    explicit operator bool() const { return error != 0; }
    std::string Text() const;  // "read: input/output error"
};

// The error of a read that ended before the size its stat gave: the file changed under the reader
// (it shrank, or was written over in place). Worth reading again; never a sign of damage.
constexpr int kEndedEarly = ESTALE;

// Reads the whole file named `path`, which Stat gave as `size` bytes long. A file that ends before
// that is a fault ("read", kEndedEarly): what was read is not the file as it is now.
Fault ReadAll(FileLayer& layer, const std::filesystem::path& path, uint64_t size, std::string& text);
// Writes `text` into the new file `path` (EEXIST when the name is taken) and syncs it; the name
// itself is not made durable. On a fault the file may hold part of the text; an error from the
// final close is a fault too (some file systems report a failed write only there).
Fault WriteAll(FileLayer& layer, const std::filesystem::path& path, const std::string& text);
// Writes `text` into a new file beside `path` whose name starts with `path` + ".tmp-" and is taken
// by no one (links and leftovers are stepped around): the name used, in `used`.
Fault WriteNew(FileLayer& layer, const std::filesystem::path& path, const std::string& text, std::filesystem::path& used);

}  // namespace files
}  // namespace platform
