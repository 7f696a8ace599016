// The trace's MD5 against the RFC 1321 test suite and the block boundaries.
#include "board/sim/md5.h"
#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct md5_case {
    const char* name;
    std::string input;
    const char* digest;
    friend void PrintTo(const md5_case& c, std::ostream* out) { *out << c.name; }
};

class Md5Test : public ::testing::TestWithParam<md5_case> {};

TEST_P(Md5Test, MatchesTheKnownDigest)
{
    const std::string& input = GetParam().input;
    EXPECT_EQ(kdxsim::md5_hex(reinterpret_cast<const uint8_t*>(input.data()), input.size()), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Md5Test,
    ::testing::Values(
        md5_case{"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        md5_case{"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
        md5_case{"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        md5_case{"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        md5_case{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        md5_case{"Alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                 "d174ab98d277d9f5a5611c2c9f419d9f"},
        md5_case{"Digits", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                 "57edf4a22be3c955ac49da2e2107b67a"},
        // Tails that leave room for the length, that just do not, a whole
        // block, and a second block with a tail.
        md5_case{"Tail55", std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        md5_case{"Tail56", std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        md5_case{"Block64", std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        md5_case{"Blocks119", std::string(119, 'x'), "ab347a5f68c8a443cfcddc633f12c24f"}),
    vadiru_test::named_case{});

} // namespace
