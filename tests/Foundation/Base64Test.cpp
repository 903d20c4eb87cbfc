/*
 * Checks EncodeBase64 against text and raw bytes, with input lengths that give two, one and no
 * padding signs.
 */
#include "Foundation/Text/Base64.h"

#include <gtest/gtest.h>

namespace
{
// RFC 4648, section 10: the test vectors, and bytes of every value.
TEST(Base64Test, TheRfcVectorsAndBinaryBytes)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors)
        EXPECT_EQ(EncodeBase64(bytes), text);
    // The explicit length keeps the leading zero byte.
    EXPECT_EQ(EncodeBase64(std::string("\x00\xFF\xFE\x80", 4)), "AP/+gA==");
}
} // namespace
