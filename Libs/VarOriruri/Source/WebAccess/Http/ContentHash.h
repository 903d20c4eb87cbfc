#pragma once
// The content hash of a downloaded body: djb2 over the bytes taken as signed
// values, in unsigned 64-bit arithmetic.
#include <cstddef>
#include <cstdint>

// The seed of every content hash.
constexpr uint64_t HashInit()
{
    return 5381;
}

// Continues the hash over the bytes; with skipWhitespace, tab, line feed,
// carriage return and space do not enter it.
uint64_t HashBytes(uint64_t hash, const unsigned char* bytes, size_t length, bool skipWhitespace);
