#include "playback/ring.h"

namespace {

uint32_t wrap(uint64_t value, uint32_t size)
{
    return static_cast<uint32_t>(value % size);
}

uint32_t round_down(uint32_t value)
{
    return value - value % ring_align;
}

} // namespace

uint32_t RingAdvance(uint32_t offset, uint32_t bytes, uint32_t size)
{
    return wrap(uint64_t(offset) + bytes, size);
}

uint32_t RingOffsetOf(const RingPlace& place, uint32_t x, uint32_t size)
{
    return wrap(uint64_t(x - place.dwPosA) + place.dwPlayOffs, size);
}

RingFree RingFreeRun(uint32_t play, uint32_t write, uint32_t size, bool full)
{
    if (play < write)
        return {size - write, write - play, true};
    if (play == write)
        return full ? RingFree{0, size, false} : RingFree{size - write, 0, write != 0};
    return {play - write, size - (play - write), false};
}

uint32_t RingReadStart(uint32_t x)
{
    if (x <= ring_align)
        return 0;
    return x % ring_align == 0 ? x - ring_align : round_down(x);
}

uint32_t RingNextEntryStart(uint32_t last_offs, uint32_t size)
{
    return round_down(RingAdvance(last_offs, ring_align, size));
}

uint32_t RingLastOffs(uint32_t start, uint32_t min_pos, uint32_t max_pos, uint32_t size)
{
    return RingAdvance(start, max_pos - min_pos, size);
}

uintptr_t RingAlignUp(uintptr_t address)
{
    return address + (ring_align - address % ring_align) % ring_align;
}

AlignedRegion RingAlignRegion(uintptr_t start, uint32_t size)
{
    const uintptr_t aligned = RingAlignUp(start);
    const uintptr_t skip = aligned - start;
    if (skip >= size)
        return {aligned, 0};
    return {aligned, round_down(size - static_cast<uint32_t>(skip))};
}
