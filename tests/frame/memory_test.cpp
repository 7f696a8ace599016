// The memory provider: pages from the memory driver when it is open, virtual
// memory otherwise or when the driver refuses; each block goes back where it
// came from, once.
#include "frame/memory.h"
#include "platform/hooks.h"
#include "support/vadiru_test.h"

#include <cstring>
#include <vector>

namespace {

struct Request {
    uint32_t code, value, second;
};

// The stand-in driver hands out fake 32-bit addresses that the tests never
// touch, or refuses with address 0.
std::vector<Request> requests;
uint32_t next_address = 0x10000000;
bool refuse_allocations = false;

bool stand_in_driver(uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size, uint32_t* returned)
{
    if (in_size != 8 || out_size != 8)
        return false;
    uint32_t words[2];
    std::memcpy(words, in, 8);
    requests.push_back({code, words[0], words[1]});
    const uint32_t answer[2] = {code == 4 && !refuse_allocations ? next_address : 0, 0};
    if (code == 4 && !refuse_allocations)
        next_address += 0x100000;
    std::memcpy(out, answer, 8);
    *returned = 8;
    return true;
}

class DriverMemory : public vadiru_test::AttachedTest {
protected:
    void before_attach() override
    {
        requests.clear();
        refuse_allocations = false;
        plat::hooks::install_device("\\\\.\\PXM.VXD", stand_in_driver);
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nUseVXD=1\n");
    }
};

TEST_F(DriverMemory, AsksForSizeOver4096PlusOnePages)
{
    ASSERT_EQ(bVxdOpen, 1u);
    const struct {
        uint32_t size, pages;
    } cases[] = {{4096, 2}, {4095, 1}, {1, 1}, {8192, 3}, {4 << 20, 1025}};
    for (const auto& c : cases) {
        requests.clear();
        MemBlock block{};
        void* p = nullptr;
        ASSERT_EQ(MemAlloc(&block, ALLOC_AUTO, &p, c.size), MEM_OK);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].code, 4u);
        EXPECT_EQ(requests[0].value, c.pages) << c.size << " bytes";
        EXPECT_EQ(requests[0].second, 0u);
        EXPECT_EQ(block.dwKind, ALLOC_DRIVER);
        EXPECT_EQ(block.dwSize, c.size);
        EXPECT_EQ(block.pMem, p);
        EXPECT_EQ(MemFree(&block), MEM_OK);
    }
}

TEST_F(DriverMemory, ReleasesADriverBlockOnce)
{
    MemBlock block{};
    void* p = nullptr;
    ASSERT_EQ(MemAlloc(&block, ALLOC_DRIVER, &p, 10000), MEM_OK);
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    requests.clear();
    EXPECT_EQ(MemFree(&block), MEM_OK);
    EXPECT_EQ(block.dwKind, ALLOC_FREED);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, 5u);
    EXPECT_EQ(requests[0].value, address);

    const MemBlock freed = block;
    EXPECT_EQ(MemFree(&block), MEM_BAD_KIND);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::memcmp(&block, &freed, sizeof block), 0);
}

TEST_F(DriverMemory, ARefusalIsServedFromVirtualMemory)
{
    refuse_allocations = true;
    MemBlock block{};
    unsigned char* p = nullptr;
    ASSERT_EQ(MemAlloc(&block, ALLOC_AUTO, &p, 65536), MEM_OK);
    EXPECT_EQ(block.dwKind, ALLOC_VIRTUAL);
    p[0] = 1;
    p[65535] = 2;
    requests.clear();
    EXPECT_EQ(MemFree(&block), MEM_OK);
    EXPECT_TRUE(requests.empty());
}

TEST_F(DriverMemory, AFailedRequestIsServedFromVirtualMemory)
{
    plat::hooks::inject_failure(plat::hooks::op::device_control, 1, false, 5);
    MemBlock block{};
    void* p = nullptr;
    ASSERT_EQ(MemAlloc(&block, ALLOC_AUTO, &p, 4096), MEM_OK);
    EXPECT_EQ(block.dwKind, ALLOC_VIRTUAL);
    EXPECT_EQ(MemFree(&block), MEM_OK);
}

// UseVXD = 1 with no driver present.
class NoDriver : public vadiru_test::AttachedTest {
    void before_attach() override { vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nUseVXD=1\n"); }
};

TEST_F(NoDriver, AllocatesZeroFilledVirtualMemory)
{
    EXPECT_EQ(bVxdOpen, 0u);
    MemBlock block{};
    unsigned char* p = nullptr;
    ASSERT_EQ(MemAlloc(&block, ALLOC_AUTO, &p, 100000), MEM_OK);
    EXPECT_EQ(block.dwKind, ALLOC_VIRTUAL);
    EXPECT_EQ(p[0] + p[99999], 0);
    EXPECT_EQ(MemFree(&block), MEM_OK);
    EXPECT_EQ(MemFree(&block), MEM_BAD_KIND);
}

TEST_F(NoDriver, ADriverRequestFallsBackToVirtualMemory)
{
    MemBlock block{};
    void* p = nullptr;
    ASSERT_EQ(MemAlloc(&block, ALLOC_DRIVER, &p, 4096), MEM_OK);
    EXPECT_EQ(block.dwKind, ALLOC_VIRTUAL);
    EXPECT_EQ(MemFree(&block), MEM_OK);
}

TEST_F(NoDriver, RefusesAnUnknownKindTouchingNothing)
{
    MemBlock block{7, nullptr, 9};
    void* p = &block;
    EXPECT_EQ(MemAlloc(&block, 1, &p, 4096), MEM_BAD_KIND);
    EXPECT_EQ(MemAlloc(&block, ALLOC_FREED, &p, 4096), MEM_BAD_KIND);
    EXPECT_EQ(p, &block);
    EXPECT_EQ(block.dwKind, 7u);
    EXPECT_EQ(MemFree(&block), MEM_BAD_KIND);
}

TEST_F(NoDriver, ExhaustedMemoryLeavesBlockAndPointerUntouched)
{
    plat::hooks::inject_failure(plat::hooks::op::vm_alloc, 1, false, 8);
    MemBlock block{ALLOC_FREED, nullptr, 0};
    void* p = &block;
    EXPECT_EQ(MemAlloc(&block, ALLOC_AUTO, &p, 4096), MEM_NO_MEMORY);
    EXPECT_EQ(p, &block);
    EXPECT_EQ(block.dwKind, ALLOC_FREED);
}

} // namespace
