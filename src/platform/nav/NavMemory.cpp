#include "platform/nav/NavMemory.h"

#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include <cstdint>
#include <mutex>
#include <new>

namespace platform::nav_memory {
namespace {

// Before each block, its size class, in a header that keeps the block 16-byte aligned as malloc's
// are. Class kHeap marks a block too big to keep, which goes straight back to the heap.
constexpr size_t kHeader = 16;
constexpr unsigned kMinShift = 5;   // 32 bytes, the header included
constexpr unsigned kMaxShift = 26;  // 64 MiB
constexpr uint32_t kHeap = 0xffffffffu;

struct Pool {
    std::mutex mutex;
    void* free[kMaxShift + 1] = {};  // lists linked through each free block's first bytes
    size_t kept = 0;
};

// Never destroyed: Detour objects of static lifetime may give their memory back during exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

unsigned ShiftFor(size_t bytes) {
    unsigned s = kMinShift;
    while (s <= kMaxShift && (size_t{1} << s) < bytes) ++s;
    return s;
}

void* Take(size_t size) {
    const size_t bytes = size + kHeader;
    if (bytes < size) return nullptr;
    const unsigned shift = ShiftFor(bytes);
    unsigned char* raw = nullptr;
    if (shift > kMaxShift) {
        raw = static_cast<unsigned char*>(::operator new(bytes, std::nothrow));
        if (!raw) return nullptr;
        *reinterpret_cast<uint32_t*>(raw) = kHeap;
        return raw + kHeader;
    }
    Pool& pool = ThePool();
    {
        std::lock_guard lock(pool.mutex);
        if (void* head = pool.free[shift]) {
            raw = static_cast<unsigned char*>(head);
            pool.free[shift] = *reinterpret_cast<void**>(raw + kHeader);
            pool.kept -= size_t{1} << shift;
        }
    }
    if (!raw) raw = static_cast<unsigned char*>(::operator new(size_t{1} << shift, std::nothrow));
    if (!raw) return nullptr;
    *reinterpret_cast<uint32_t*>(raw) = shift;
    return raw + kHeader;
}

void Give(void* p) {
    if (!p) return;
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    const uint32_t shift = *reinterpret_cast<uint32_t*>(raw);
    if (shift != kHeap) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        const size_t bytes = size_t{1} << shift;
        if (pool.kept + bytes <= kMaxKeptBytes) {
            *reinterpret_cast<void**>(raw + kHeader) = pool.free[shift];
            pool.free[shift] = raw;
            pool.kept += bytes;
            return;
        }
    }
    ::operator delete(raw);
}

void* RecastTake(size_t size, rcAllocHint) { return Take(size); }
void* DetourTake(size_t size, dtAllocHint) { return Take(size); }

}  // namespace

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        rcAllocSetCustom(RecastTake, Give);
        dtAllocSetCustom(DetourTake, Give);
    });
}

size_t KeptBytes() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.kept;
}

}  // namespace platform::nav_memory
