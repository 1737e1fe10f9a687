// DES against the published FIPS 81 example and the weak all-zero key.

#include "platform/crypto/des.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvix::crypto;

namespace {

std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

TEST(Des, KnownAnswerAndRoundTrip)
{
    // FIPS 81, appendix B: "Now is the time for all " under 0123456789ABCDEF.
    const std::string key("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    const std::string plain = "Now is the time for all ";
    EXPECT_EQ(hex(desEcbEncrypt(key, plain)), "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
    EXPECT_EQ(desEcbDecrypt(key, desEcbEncrypt(key, plain)), plain);
}

TEST(Des, ShortKeysArePaddedWithZerosAndLongOnesCut)
{
    const std::string block = "12345678";
    EXPECT_EQ(desEcbEncrypt("ab", block), desEcbEncrypt(std::string("ab\0\0\0\0\0\0", 8), block));
    EXPECT_EQ(desEcbEncrypt("#QK&VTL!xyz", block), desEcbEncrypt("#QK&VTL!", block));
    // The all-zero key is weak; it still encrypts, and decrypts back.
    EXPECT_NE(desEcbEncrypt("", block), block);
    EXPECT_EQ(desEcbDecrypt("", desEcbEncrypt("", block)), block);
    EXPECT_EQ(desEcbEncrypt("k", ""), "");
    EXPECT_THROW(desEcbEncrypt("k", "123"), std::invalid_argument);
}
