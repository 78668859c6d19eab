// The pool Recast and Detour allocate from: freed blocks are handed out again, and what it keeps
// free stays within its bound.
#include <gtest/gtest.h>

#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include <cstring>
#include <vector>

#include "platform/nav/NavMemory.h"

using namespace platform;

TEST(NavMemory, AFreedBlockIsHandedOutAgainAndTheKeptBytesStayBounded) {
    nav_memory::Install();
    // A block freed is the next one of its size class: Recast's and Detour's alike, any hint.
    void* a = rcAlloc(1000, RC_ALLOC_TEMP);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x5a, 1000);
    rcFree(a);
    void* b = dtAlloc(900, DT_ALLOC_PERM);
    EXPECT_EQ(a, b);
    // Handed out again, it is a whole block of the size asked for, aligned as malloc's are.
    std::memset(b, 0, 900);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    dtFree(b);
    rcFree(nullptr);

    // Far more freed than the pool may keep: the rest goes back to the heap.
    std::vector<void*> blocks;
    const size_t mib = (size_t{1} << 20) - 16;  // a block of 1 MiB with its header
    for (int i = 0; i < 60; ++i) blocks.push_back(rcAlloc(mib, RC_ALLOC_PERM));
    for (void* p : blocks) ASSERT_NE(p, nullptr);
    for (void* p : blocks) rcFree(p);
    EXPECT_LE(nav_memory::KeptBytes(), nav_memory::kMaxKeptBytes);
    EXPECT_GT(nav_memory::KeptBytes(), nav_memory::kMaxKeptBytes / 2);
    // A block too big to keep comes from the heap and goes back to it.
    const size_t kept = nav_memory::KeptBytes();
    void* huge = rcAlloc(size_t{65} << 20, RC_ALLOC_TEMP);
    ASSERT_NE(huge, nullptr);
    rcFree(huge);
    EXPECT_EQ(nav_memory::KeptBytes(), kept);
}
