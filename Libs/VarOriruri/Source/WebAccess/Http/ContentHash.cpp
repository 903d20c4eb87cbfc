#include "WebAccess/Http/ContentHash.h"

#include <array>

namespace
{
// A byte's value in the hash: the byte taken as signed.
uint64_t ValueOf(unsigned char byte)
{
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(byte)));
}

constexpr uint64_t k33Squared = 33u * 33u;
constexpr uint64_t k33Cubed = 33u * 33u * 33u;
constexpr uint64_t k33ToTheFourth = 33u * 33u * 33u * 33u;

// Four steps of djb2 at once: hash * 33^4 + a * 33^3 + b * 33^2 + c * 33 + d
// is the same sum in 64-bit arithmetic, with a shorter chain of dependent
// multiplications.
uint64_t HashFour(uint64_t hash, uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    return hash * k33ToTheFourth + a * k33Cubed + b * k33Squared + c * 33u + d;
}

constexpr std::array<bool, 256> kSkippedWhitespace = []
{
    std::array<bool, 256> skipped{};
    skipped[' '] = skipped['\t'] = skipped['\r'] = skipped['\n'] = true;
    return skipped;
}();
} // namespace

uint64_t HashBytes(uint64_t hash, const unsigned char* bytes, size_t length, bool skipWhitespace)
{
    if (!skipWhitespace)
    {
        size_t i = 0;
        for (; i + 4 <= length; i += 4)
            hash = HashFour(hash, ValueOf(bytes[i]), ValueOf(bytes[i + 1]), ValueOf(bytes[i + 2]),
                            ValueOf(bytes[i + 3]));
        for (; i < length; ++i)
            hash = hash * 33u + ValueOf(bytes[i]);
        return hash;
    }
    // The bytes kept, four at a time.
    uint64_t kept[4];
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (kSkippedWhitespace[bytes[i]])
            continue;
        kept[count++] = ValueOf(bytes[i]);
        if (count == 4)
        {
            hash = HashFour(hash, kept[0], kept[1], kept[2], kept[3]);
            count = 0;
        }
    }
    for (size_t k = 0; k < count; ++k)
        hash = hash * 33u + kept[k];
    return hash;
}
