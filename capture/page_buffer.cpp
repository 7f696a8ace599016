#include "capture/page_buffer.h"

#include "platform/platform.h"

#include <new>

bool PageBuffer::Allocate(uint32_t size)
{
    if (base_ != nullptr)
        return false;
    const uint64_t total = uint64_t(size) + alignment_ + slack_;
    if (total > 0xFFFFFFFFu)
        return false;
    base_ = plat::vm_alloc(size_t(total));
    if (base_ == nullptr)
        return false;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base_) + alignment_ - 1) / alignment_ * alignment_;
    start_ = reinterpret_cast<uint8_t*>(aligned);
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

PageBuffer* NewPageBuffer(uint32_t size)
{
    auto* buffer = new (std::nothrow) PageBuffer;
    if (buffer != nullptr && !buffer->Allocate(size)) {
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
