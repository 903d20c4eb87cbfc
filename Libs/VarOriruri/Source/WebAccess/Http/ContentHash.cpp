#include "WebAccess/Http/ContentHash.h"

uint64_t HashBytes(uint64_t hash, const unsigned char* bytes, size_t length, bool skipWhitespace)
{
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char b = bytes[i];
        if (skipWhitespace && (b == ' ' || b == '\t' || b == '\r' || b == '\n'))
            continue;
        hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(b)));
    }
    return hash;
}
