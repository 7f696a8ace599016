// A page-aligned, zero-filled buffer with at least 4096 writable bytes of
// slack behind its requested size (the AVI writer puts padding chunk heads
// there). Every capture buffer is one. A large one is aligned to 2 MB and
// asks for large pages: unbuffered writes from large pages reach the disk
// in fewer, longer pieces.
#pragma once

#include <cstdint>

class PageBuffer {
public:
    PageBuffer() = default;
    ~PageBuffer() { Free(); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // false when already allocated or the memory cannot be had.
    bool Allocate(uint32_t size, bool large = false);
    // false when nothing is allocated.
    bool Free();
    uint8_t* Data() const { return start_; }
    uint32_t Size() const { return size_; }

private:
    uint32_t slack_ = 4096;
    void* base_ = nullptr;
    uint8_t* start_ = nullptr;
    uint32_t size_ = 0;
    uint32_t allocated_ = 0;
};

// A new buffer of size bytes, or null.
PageBuffer* NewPageBuffer(uint32_t size, bool large = false);
// Frees and deletes the buffer and clears the pointer; null is fine.
void DeletePageBuffer(PageBuffer*& buffer);
