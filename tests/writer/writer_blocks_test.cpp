// The threaded writer under a producer that fills its cache: it waits for
// room, not for the whole cache to drain, so every system write is one whole
// block but the file's last, and the file holds every byte in order.
#include "capture/file_writer.h"
#include "../capture/writer_end.h"
#include "capture/page_buffer.h"
#include "support/vadiru_test.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using capture_test::make_writer;

constexpr uint32_t KB = 1024;

std::mutex observed_lock;
std::vector<uint32_t> observed;

void observe(uint32_t length, bool)
{
    std::lock_guard<std::mutex> hold(observed_lock);
    observed.push_back(length);
}

struct blocks_case {
    const char* name;
    uint32_t block;
    uint32_t cache;
    uint32_t piece;  // a multiple of the 512-byte sector, not of the block
    uint32_t pieces;
    friend void PrintTo(const blocks_case& c, std::ostream* out) { *out << c.name; }
};

class WriterBlocks : public vadiru_test::AttachedTest, public ::testing::WithParamInterface<blocks_case> {
protected:
    void TearDown() override
    {
        CaptureFileWriter::SetWriteObserver(nullptr);
        AttachedTest::TearDown();
    }
};

TEST_P(WriterBlocks, EveryWriteButTheLastIsAWholeBlock)
{
    const blocks_case& c = GetParam();
    observed.clear();
    CaptureFileWriter::SetWriteObserver(observe);
    PageBuffer cache, piece;
    ASSERT_TRUE(cache.Allocate(c.cache));
    ASSERT_TRUE(piece.Allocate(c.piece));
    auto writer = make_writer();
    ASSERT_EQ(writer->Init(), 1u);
    writer->SetThreadedBlock(c.block);
    ASSERT_EQ(writer->SetThreaded(cache.Data(), c.cache, 2), 1u);
    const std::string path = vadiru_test::scratch_dir("blocks") + "/file.avi";
    ASSERT_EQ(writer->Open(path.c_str()), 1u);
    std::string expected;
    for (uint32_t i = 0; i < c.pieces; ++i) {
        std::memset(piece.Data(), 'a' + i % 26, c.piece);
        // Back to back, the writer woken only now and then, as frames arrive.
        ASSERT_EQ(writer->Write(piece.Data(), c.piece, i % 8 != 7), 1u);
        expected.append(c.piece, char('a' + i % 26));
    }
    ASSERT_EQ(writer->Close(), 1u);
    writer.reset();

    std::lock_guard<std::mutex> hold(observed_lock);
    ASSERT_FALSE(observed.empty());
    for (size_t i = 0; i + 1 < observed.size(); ++i)
        ASSERT_EQ(observed[i], c.block) << "write " << i << " of " << observed.size();
    EXPECT_LE(observed.back(), c.block);
    std::ifstream in(path, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WriterBlocks,
    ::testing::Values(blocks_case{"Blocks64KCache512K", 64 * KB, 512 * KB, 30 * KB + 512, 200},
                      blocks_case{"Blocks1MCache4M", 1024 * KB, 4096 * KB, 400 * KB, 24},
                      blocks_case{"PiecesLargerThanABlock", 64 * KB, 256 * KB, 100 * KB, 60}),
    vadiru_test::named_case());

} // namespace
