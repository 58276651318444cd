#pragma once
// Small blocks for the engine's objects and containers. Entities, components,
// tree-map nodes and the storage of small arrays come and go with every
// spawn and deletion; a block given back waits in the free list of its size
// and is handed out again, so once a game has run a moment its spawns and
// deletions stop asking the heap for memory. Sizes are rounded up to 16 bytes;
// blocks above kMaxPooledBlock, or aligned beyond 16 bytes, come from the heap.
// Pooled memory is carved from chunks that are kept until the process ends.
//
// Any thread: one mutex guards the lists. In builds with AddressSanitizer
// every block comes from the heap, so the sanitizer sees each one (leaks,
// use after free); BlocksArePooled tells.

#include <cstddef>

inline constexpr std::size_t kMaxPooledBlock = 4096;

// A block of size bytes aligned to align; never null (allocation failure
// ends the program, as it does for new).
void* AllocateBlock(std::size_t size, std::size_t align);
// Gives back a block of AllocateBlock with the same size and align.
void FreeBlock(void* block, std::size_t size, std::size_t align);
bool BlocksArePooled();
