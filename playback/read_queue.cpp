#include "playback/read_queue.h"

#include "media/play_list.h"
#include "platform/platform.h"
#include "playback/engine_state.h"
#include "playback/thread_wake.h"

#include <atomic>

namespace {

enum : uint32_t { slot_free, slot_issued, slot_done, slot_quit };

// Slot i belongs to worker i; reads take the slots in turn, so the oldest
// pending read is always at retired % depth.
struct Slot {
    AviRead read;
    std::atomic<uint32_t> state{slot_free};
    plat::event* go = nullptr;        // auto-reset, the issuer to the worker; made once, never closed
    plat::thread* worker = nullptr;   // the issuer's, between BeginReads and EndReads
};

Slot slots[reads_in_flight];
// Auto-reset, set by a worker after each read: DropReads waits on it.
// Made once, never closed.
plat::event* finished = nullptr;
uint32_t workers = 0;  // running; 0: reads are done at once
uint32_t issued = 0;   // reads issued, ever (the issuer's)
uint32_t retired = 0;  // reads booked or forgotten (the issuer's)

uint32_t depth()
{
    return workers != 0 ? workers : 1;
}

Slot& slot_of(uint32_t sequence)
{
    return slots[sequence % depth()];
}

void perform(AviRead& read)
{
    const uint32_t start = read.bTimed ? plat::tick_count() : 0;
    read.result = FileReadAt(playList[read.dwEntry].aviFile, read.dwFilePos, pAviCache + read.dwOffs, read.dwBytes);
    read.dwMs = read.bTimed ? plat::tick_count() - start : 0;
}

uint32_t worker_main(void* arg)
{
    Slot& slot = *static_cast<Slot*>(arg);
    for (;;) {
        plat::event_wait(slot.go, plat::wait_forever);
        const uint32_t state = slot.state.load(std::memory_order_acquire);
        if (state == slot_quit)
            return 0;
        if (state != slot_issued)
            continue;
        perform(slot.read);
        slot.state.store(slot_done, std::memory_order_release);
        plat::event_set(finished);
        WakeForRead();
    }
}

bool start_worker(Slot& slot)
{
    if (slot.go == nullptr)
        slot.go = plat::event_create(false, false);
    if (slot.go == nullptr)
        return false;
    slot.state.store(slot_free);
    slot.worker = plat::thread_create(worker_main, &slot, false);
    return slot.worker != nullptr;
}

void end_workers()
{
    for (uint32_t i = 0; i < workers; ++i) {
        Slot& slot = slots[i];
        slot.state.store(slot_quit, std::memory_order_release);
        plat::event_set(slot.go);
        // Idle now: it returns at once.
        plat::thread_wait(slot.worker, plat::wait_forever);
        plat::thread_close(slot.worker);
        slot.worker = nullptr;
        slot.state.store(slot_free);
    }
    workers = 0;
}

} // namespace

void BeginReads()
{
    DropReads();
    if (finished == nullptr)
        finished = plat::event_create(false, false);
    if (finished == nullptr)
        return;
    while (workers < reads_in_flight && start_worker(slots[workers]))
        ++workers;
    issued = retired = 0;
}

void EndReads()
{
    DropReads();
    end_workers();
    issued = retired = 0;
}

bool ReadsRunAhead()
{
    return workers != 0;
}

bool ReadsRoom()
{
    return issued - retired < depth();
}

uint32_t ReadsInFlight()
{
    uint32_t count = 0;
    for (uint32_t k = retired; k != issued; ++k)
        count += slot_of(k).state.load(std::memory_order_acquire) != slot_done ? 1 : 0;
    return count;
}

uint32_t ReadsPending()
{
    return issued - retired;
}

uint32_t BytesPending()
{
    uint32_t bytes = 0;
    for (uint32_t k = retired; k != issued; ++k)
        bytes += slot_of(k).read.dwBytes;
    return bytes;
}

void IssueRead(const AviRead& read)
{
    Slot& slot = slot_of(issued++);
    slot.read = read;
    if (workers == 0 || read.dwBytes == 0) {
        if (read.dwBytes != 0)
            perform(slot.read);
        slot.state.store(slot_done, std::memory_order_relaxed);
        return;
    }
    slot.state.store(slot_issued, std::memory_order_release);
    plat::event_set(slot.go);
}

const AviRead* OldestDoneRead()
{
    if (issued == retired)
        return nullptr;
    Slot& slot = slot_of(retired);
    return slot.state.load(std::memory_order_acquire) == slot_done ? &slot.read : nullptr;
}

void RetireOldestRead()
{
    slot_of(retired++).state.store(slot_free, std::memory_order_relaxed);
}

void WaitForReads()
{
    for (uint32_t k = retired; k != issued; ++k) {
        while (slot_of(k).state.load(std::memory_order_acquire) != slot_done)
            plat::event_wait(finished, plat::wait_forever);
    }
}

void DropReads()
{
    WaitForReads();
    retired = issued;
    for (Slot& slot : slots) {
        if (slot.state.load() == slot_done)
            slot.state.store(slot_free);
    }
}
