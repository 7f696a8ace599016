#include "capture/page_buffer.h"

#include "platform/platform.h"

#include <new>

namespace {

constexpr uint64_t page_alignment = 4096;
constexpr uint64_t large_page = 2 * 1024 * 1024;

} // namespace

bool PageBuffer::Allocate(uint32_t size, bool large)
{
    if (base_ != nullptr)
        return false;
    const uint64_t alignment = large ? large_page : page_alignment;
    const uint64_t used = (uint64_t(size) + slack_ + alignment - 1) / alignment * alignment;
    const uint64_t total = used + alignment;
    if (total > 0xFFFFFFFFu)
        return false;
    base_ = plat::vm_alloc(size_t(total));
    if (base_ == nullptr)
        return false;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base_) + alignment - 1) / alignment * alignment;
    start_ = reinterpret_cast<uint8_t*>(aligned);
    // Touched now, so that the large pages are found at preparation, not at
    // the capture's first frames.
    if (large && plat::vm_prefer_large_pages(start_, size_t(used))) {
        for (uint64_t at = 0; at < used; at += page_alignment)
            start_[at] = 0;
    }
    size_ = size;
    allocated_ = uint32_t(total);
    return true;
}

bool PageBuffer::Free()
{
    if (base_ == nullptr)
        return false;
    plat::vm_free(base_);
    base_ = nullptr;
    start_ = nullptr;
    size_ = 0;
    allocated_ = 0;
    return true;
}

PageBuffer* NewPageBuffer(uint32_t size, bool large)
{
    auto* buffer = new (std::nothrow) PageBuffer;
    if (buffer != nullptr && !buffer->Allocate(size, large)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void DeletePageBuffer(PageBuffer*& buffer)
{
    delete buffer;
    buffer = nullptr;
}
