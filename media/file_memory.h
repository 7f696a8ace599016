// The file layer's memory. Its allocations answer null instead of throwing,
// so that memory running out is a failure the caller reports (Err 1), never
// an exception through an exported function. A test seam refuses them from
// the N-th on and counts what is still held.
#pragma once

#include <cstddef>
#include <cstdint>

// Null when memory runs out or the seam refuses.
void* FileMemoryAlloc(size_t size) noexcept;
void FileMemoryFree(void* p) noexcept;

namespace file_memory_hooks {

// From the nth allocation after this call (counting from 1) every one
// fails; 0 lets all through again.
void fail_from(uint32_t nth);
// Allocations not yet freed.
uint32_t held();

} // namespace file_memory_hooks
