// The last error as the host reads it.
#include "frame/errors.h"
#include "support/vadiru_test.h"

#include <cstring>

namespace {

class GetError : public vadiru_test::AttachedTest {};

TEST_F(GetError, UninitialisedStoresItsOwnReport)
{
    ReportError(5, 117, nullptr);
    uint32_t error = 0;
    EXPECT_EQ(zkAVIPlay_GetError(1, &error), 0u);
    EXPECT_EQ(error, 300u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 143u);
    error = 0;
    EXPECT_EQ(zkAVICap_GetError(1, &error), 0u);
    EXPECT_EQ(error, 300u);
}

TEST_F(GetError, InitialisedStoresTheLastError)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ReportError(5, 117, nullptr);
    uint32_t error = 0;
    EXPECT_EQ(zkAVICap_GetError(1, &error), 1u);
    EXPECT_EQ(error, 117u);
    zkAVIPlay_GoodBye(1);
}

TEST_F(GetError, RefusesAPointerItCannotWrite)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(zkAVIPlay_GetError(1, nullptr), 0u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 143u);
    EXPECT_EQ(ErrorSnapshot().dwError, 404u);
    zkAVIPlay_GoodBye(1);
}

TEST_F(GetError, ExCopiesTheReportWithItsDetails)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    errorInfo.dwDetail = 2;
    errorInfo.dwInfo1 = reinterpret_cast<uintptr_t>(szErrorFile);
    errorInfo.dwInfo2 = 4096;
    errorInfo.dwInfo3 = 100;
    errorInfo.dwInfo4 = 4;
    errorInfo.dwInfo5 = 5;
    errorInfo.dwInfo6 = 6;
    ReportError(77, 102, "2");

    ErrorInfoEx info;
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(zkAVIPlay_GetErrorEx(1, &info), 1u);
    EXPECT_EQ(info.dwReserved, 0u);
    EXPECT_EQ(info.dwError, 102u);
    EXPECT_EQ(info.dwLocation, 77u);
    EXPECT_EQ(info.dwDetail, 2u);
    EXPECT_EQ(info.dwInfo1, reinterpret_cast<uintptr_t>(szErrorFile));
    EXPECT_EQ(info.dwInfo2, 4096u);
    EXPECT_EQ(info.dwInfo3, 100u);
    EXPECT_EQ(info.dwInfo4 + info.dwInfo5 + info.dwInfo6, 15u);

    // A report without details leaves the earlier ones.
    ReportError(78, 300, nullptr);
    EXPECT_EQ(zkAVIPlay_GetErrorEx(1, &info), 1u);
    EXPECT_EQ(info.dwLocation, 78u);
    EXPECT_EQ(info.dwDetail, 2u);
    zkAVIPlay_GoodBye(1);
}

TEST_F(GetError, ExUninitialisedReportsAndStillCopies)
{
    ErrorInfoEx info{};
    EXPECT_EQ(zkAVIPlay_GetErrorEx(1, &info), 1u);
    EXPECT_EQ(info.dwLocation, 143u);
    EXPECT_EQ(info.dwError, 300u);
}

TEST_F(GetError, ExWithAnUnwritableRecordReportsAndReturnsOne)
{
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    EXPECT_EQ(zkAVIPlay_GetErrorEx(1, nullptr), 1u);
    EXPECT_EQ(ErrorSnapshot().dwLocation, 143u);
    EXPECT_EQ(ErrorSnapshot().dwError, 404u);
    zkAVIPlay_GoodBye(1);
}

} // namespace
