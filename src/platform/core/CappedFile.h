// A file of the data folder that lines are appended to (the log, the analytics events), kept within
// a cap: past it the file becomes its one older copy <file>.1 (replacing the previous copy) and a
// new file begins, so the two stay within about twice the cap. A file found over its cap when it is
// opened is turned into the older copy at once, and only its last cap bytes are kept.
//
// Nothing found at those names is followed or waited on: a link is removed (the file is made anew
// in its place), and a name that is not a plain file (a folder, a pipe) leaves the file closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class CappedFile {
public:
    explicit CappedFile(uint64_t cap) : cap_(cap) {}
    ~CappedFile() { Close(); }
    CappedFile(const CappedFile&) = delete;
    CappedFile& operator=(const CappedFile&) = delete;

    // Opens `path` to append to (created when missing). False, with the reason in `error`, when it
    // cannot be opened.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Appends `text` whole (the older copy takes the file first when it would pass the cap). False
    // with the reason when it could not be written.
    bool Append(std::string_view text, std::string& error);

    void SetCap(uint64_t bytes) { cap_ = bytes; }
    uint64_t size() const { return size_; }

private:
    void Rotate();
    // Opens path_ itself (no link followed); -1 and errno on failure.
    int OpenPlain();

    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t cap_;
    uint64_t dev_ = 0, ino_ = 0;  // the file the handle is on
};

}  // namespace platform
