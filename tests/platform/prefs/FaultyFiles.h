// A file layer in memory that keeps apart what is durable and what a crash would lose, and that fails
// any call on demand: an error, a short read or write, a read that ends early, a close that reports
// the loss of what was written, a full disk, or a crash at the N-th call after which nothing more
// reaches the disk until Reboot.
//
// Durability as on a POSIX disk: a file's bytes are durable after Sync, its name (created, renamed,
// removed) after SyncFolder of its folder. Reboot brings back the durable state alone.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/FileLayer.h"

class FaultyFiles : public platform::FileLayer {
public:
    enum class Fault {
        None,
        Error,  // the call fails with `error` and does nothing
        Short,  // a read or write moves half of what was asked (other calls: no effect)
        Crash,  // the machine stops: this call and every later one fail and change nothing
        // A read gets half of what is left, and the file then ends for that handle, as when the file
        // shrinks between its stat and its read (other calls: no effect).
        EndsEarly,
        // The close of a file opened to be written fails with EIO, and what was written through the
        // handle is lost, as on a file system that reports a failed write only at close (other
        // calls: no effect).
        LostAtClose,
    };
    enum class Op { Stat, Open, Read, Write, Sync, Close, Rename, SyncFolder, Remove, MakeFolder, List, Lock };

    // A durable file (and its folder).
    void Put(const std::filesystem::path& p, const std::string& text) {
        MakeFolder(p.parent_path());
        auto n = std::make_shared<Node>();
        n->data = n->durable = text;
        names_[Key(p)] = n;
        durableNames_[Key(p)] = n;
        --calls_;  // set-up is not one of the calls under test
    }
    // The file as the program sees it now, and as it would be after a crash.
    std::optional<std::string> Visible(const std::filesystem::path& p) const {
        auto it = names_.find(Key(p));
        return it == names_.end() ? std::nullopt : std::optional<std::string>(it->second->data);
    }
    std::optional<std::string> Durable(const std::filesystem::path& p) const {
        auto it = durableNames_.find(Key(p));
        return it == durableNames_.end() ? std::nullopt : std::optional<std::string>(it->second->durable);
    }
    std::set<std::string> Names() const {
        std::set<std::string> r;
        for (auto& [k, v] : names_) r.insert(k);
        return r;
    }

    // The `n`-th call from now on (1 = the next one) gets `fault`, once.
    void FaultAt(int n, Fault fault, int error = EIO) {
        armedAt_ = calls_ + n;
        armed_ = fault;
        armedError_ = error;
        fired_ = false;
    }
    // Every call of `op` fails with `error` until Heal.
    void FailEvery(Op op, int error) { always_[op] = error; }
    void Heal() { always_.clear(); }
    // Writes beyond this many bytes over all files fail with ENOSPC (after writing what fits).
    void SetFreeSpace(std::optional<size_t> bytes) { space_ = bytes; }

    int calls() const { return calls_; }
    // The last armed fault has done what it does (a Short, EndsEarly or LostAtClose fault only does
    // on the calls it names).
    bool fired() const { return fired_; }
    bool crashed() const { return dead_; }
    // The machine starts again: what was not durable is gone; faults are cleared.
    void Reboot() {
        names_ = durableNames_;
        for (auto& [k, n] : names_) n->data = n->durable;
        handles_.clear();
        locks_.clear();
        dead_ = false;
        armed_ = Fault::None;
        always_.clear();
    }

    int Stat(const std::filesystem::path& p, Kind& kind, uint64_t& size) override {
        if (int e = Enter(Op::Stat)) return e;
        if (auto it = names_.find(Key(p)); it != names_.end()) {
            kind = Kind::File;
            size = it->second->data.size();
            return 0;
        }
        if (folders_.count(Key(p))) {
            kind = Kind::Folder;
            size = 0;
            return 0;
        }
        return ENOENT;
    }
    int Open(const std::filesystem::path& p, Mode mode, Handle& h) override {
        if (int e = Enter(Op::Open)) return e;
        auto it = names_.find(Key(p));
        if (folders_.count(Key(p))) return EISDIR;
        std::shared_ptr<Node> node;
        if (mode == Mode::Read) {
            if (it == names_.end()) return ENOENT;
            node = it->second;
        } else {
            if (!folders_.count(Key(p.parent_path()))) return ENOENT;
            if (it != names_.end()) return EEXIST;
            node = std::make_shared<Node>();
            names_[Key(p)] = node;
        }
        h = nextHandle_++;
        handles_[h] = OpenFile{node, 0, mode == Mode::Create};
        return 0;
    }
    int Read(Handle h, char* buffer, size_t size, size_t& got) override {
        if (int e = Enter(Op::Read)) return e;
        auto it = handles_.find(h);
        if (it == handles_.end()) return EBADF;
        OpenFile& f = it->second;
        size_t n = std::min(size, f.node->data.size() - std::min(f.pos, f.node->data.size()));
        if (f.ended) n = 0;
        if (shortNow_ && n > 1) n /= 2;
        if (earlyNow_) {
            n /= 2;
            f.ended = true;
            fired_ = true;
        }
        std::memcpy(buffer, f.node->data.data() + f.pos, n);
        f.pos += n;
        got = n;
        return 0;
    }
    int Write(Handle h, const char* buffer, size_t size, size_t& wrote) override {
        if (int e = Enter(Op::Write)) return e;
        auto it = handles_.find(h);
        if (it == handles_.end()) return EBADF;
        OpenFile& f = it->second;
        size_t n = size;
        if (shortNow_ && n > 1) n /= 2;
        bool full = false;
        if (space_) {
            size_t used = 0;
            for (auto& [k, node] : names_) used += node->data.size();
            size_t room = used < *space_ ? *space_ - used : 0;
            if (n > room) {
                n = room;
                full = true;
            }
        }
        if (n == 0 && full) return ENOSPC;
        f.node->data.resize(std::max(f.node->data.size(), f.pos + n));
        std::memcpy(f.node->data.data() + f.pos, buffer, n);
        f.pos += n;
        wrote = n;
        return 0;
    }
    int Sync(Handle h) override {
        if (int e = Enter(Op::Sync)) return e;
        auto it = handles_.find(h);
        if (it == handles_.end()) return EBADF;
        it->second.node->durable = it->second.node->data;
        return 0;
    }
    int Close(Handle h) override {
        int e = Enter(Op::Close);
        auto it = handles_.find(h);
        if (it != handles_.end()) {
            if (lostNow_ && it->second.written) {
                it->second.node->data.clear();
                it->second.node->durable.clear();
                fired_ = true;
                e = EIO;
            }
            if (!it->second.lock.empty()) locks_.erase(it->second.lock);
            handles_.erase(it);  // released even on an error
        }
        return e;
    }
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (int e = Enter(Op::Rename)) return e;
        auto it = names_.find(Key(from));
        if (it == names_.end()) return ENOENT;
        if (folders_.count(Key(to))) return EISDIR;
        auto node = it->second;
        names_.erase(it);
        names_[Key(to)] = node;
        return 0;
    }
    int SyncFolder(const std::filesystem::path& folder) override {
        if (int e = Enter(Op::SyncFolder)) return e;
        const std::string f = Key(folder);
        for (auto it = durableNames_.begin(); it != durableNames_.end();)
            it = Parent(it->first) == f ? durableNames_.erase(it) : std::next(it);
        for (auto& [k, n] : names_)
            if (Parent(k) == f) durableNames_[k] = n;
        return 0;
    }
    int Remove(const std::filesystem::path& p) override {
        if (int e = Enter(Op::Remove)) return e;
        if (names_.erase(Key(p))) return 0;
        if (!folders_.count(Key(p))) return ENOENT;
        for (auto& [k, n] : names_)
            if (Parent(k) == Key(p)) return ENOTEMPTY;
        for (auto& f : folders_)
            if (Parent(f) == Key(p)) return ENOTEMPTY;
        folders_.erase(Key(p));
        return 0;
    }
    int List(const std::filesystem::path& folder, std::vector<std::string>& out) override {
        if (int e = Enter(Op::List)) return e;
        out.clear();
        if (!folders_.count(Key(folder))) return ENOENT;
        for (auto& [k, n] : names_)
            if (Parent(k) == Key(folder)) out.push_back(std::filesystem::path(k).filename().string());
        for (auto& f : folders_)
            if (Parent(f) == Key(folder) && f != Key(folder)) out.push_back(std::filesystem::path(f).filename().string());
        return 0;
    }
    int Lock(const std::filesystem::path& p, Handle& h) override {
        if (int e = Enter(Op::Lock)) return e;
        if (locks_.count(Key(p))) return EWOULDBLOCK;
        if (folders_.count(Key(p))) return EISDIR;
        if (!folders_.count(Key(p.parent_path()))) return ENOENT;
        auto it = names_.find(Key(p));
        if (it == names_.end()) it = names_.emplace(Key(p), std::make_shared<Node>()).first;
        h = nextHandle_++;
        handles_[h] = OpenFile{it->second, 0, false, false, Key(p)};
        locks_.insert(Key(p));
        return 0;
    }
    int MakeFolder(const std::filesystem::path& p) override {
        if (int e = Enter(Op::MakeFolder)) return e;
        for (std::filesystem::path q = p.lexically_normal(); !q.empty() && q != q.parent_path(); q = q.parent_path())
            folders_.insert(Key(q));
        return 0;
    }

private:
    struct Node {
        std::string data;     // what a read sees now
        std::string durable;  // what survives a crash
    };
    struct OpenFile {
        std::shared_ptr<Node> node;
        size_t pos = 0;
        bool written = false;  // opened to be written
        bool ended = false;    // an EndsEarly fault ended it
        std::string lock;      // the lock it holds, if it is a lock
    };

    static std::string Key(const std::filesystem::path& p) {
        std::string s = p.lexically_normal().string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    static std::string Parent(const std::string& key) { return Key(std::filesystem::path(key).parent_path()); }

    // Counts the call and decides its fault: an errno value to fail with, or 0 to go on (perhaps short).
    int Enter(Op op) {
        ++calls_;
        shortNow_ = earlyNow_ = lostNow_ = false;
        if (dead_) return EIO;
        if (auto it = always_.find(op); it != always_.end()) return it->second;
        if (armed_ != Fault::None && calls_ == armedAt_) {
            Fault f = armed_;
            armed_ = Fault::None;
            if (f == Fault::Crash) {
                dead_ = true;
                fired_ = true;
                return EIO;
            }
            if (f == Fault::Error) {
                fired_ = true;
                return armedError_;
            }
            if (f == Fault::EndsEarly) {
                earlyNow_ = op == Op::Read;
            } else if (f == Fault::LostAtClose) {
                lostNow_ = op == Op::Close;
            } else {
                shortNow_ = true;
                fired_ = op == Op::Read || op == Op::Write;
            }
        }
        return 0;
    }

    std::map<std::string, std::shared_ptr<Node>> names_, durableNames_;
    std::set<std::string> folders_;
    std::map<Handle, OpenFile> handles_;
    Handle nextHandle_ = 3;
    int calls_ = 0;
    int armedAt_ = 0;
    Fault armed_ = Fault::None;
    int armedError_ = EIO;
    bool shortNow_ = false;
    bool earlyNow_ = false;
    bool lostNow_ = false;
    bool fired_ = false;
    std::set<std::string> locks_;
    bool dead_ = false;
    std::map<Op, int> always_;
    std::optional<size_t> space_;
};
