// The memory Recast and Detour work in: blocks of a power of two bytes, kept when they are freed and
// handed out again. A navigation mesh is built again whenever a tree falls or grows or a net is set,
// and each build makes and frees a few hundred working lists; from the pool, a build of a size that
// has run before takes nothing from the heap (and touches no fresh pages). What the pool keeps free
// is bounded (kMaxKeptBytes); beyond it, freed blocks go back to the heap.
#pragma once

#include <cstddef>

namespace platform::nav_memory {

// Free blocks kept at the most, bytes.
constexpr size_t kMaxKeptBytes = size_t{48} << 20;

// Makes Recast and Detour allocate from the pool. Called before the first navigation object is made
// (NavMesh, NavRoute); later calls do nothing. The pool's own blocks come from operator new.
void Install();

// Bytes in free blocks ready to be handed out again.
size_t KeptBytes();

}  // namespace platform::nav_memory
