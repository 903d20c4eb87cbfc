// Bounded narrow and wide string copies of the Windows-style layer.
#include "Platform/WinPort.h"

#include <cstring>
#include <cwchar>

// Copies what fits and reports a cut: "abcd" into a size of 4 leaves "abc" and returns 34. With
// size 0 nothing is written.
int StrLCopy(char* target, size_t size, const char* source)
{
    const size_t len = std::strlen(source);
    if (size > 0)
    {
        const size_t n = len < size ? len : size - 1;
        std::memcpy(target, source, n);
        target[n] = 0;
    }
    return len < size ? 0 : kErrTruncated;
}

int StrLCat(char* target, size_t size, const char* source)
{
    const size_t have = strnlen(target, size);
    if (have == size)
        return kErrTruncated; // not even terminated within the buffer
    return StrLCopy(target + have, size - have, source);
}

// The count includes the terminator: a count of 4 copies at most three characters. The result
// depends on size alone, so "abcdef" with size 8 and count 4 leaves "abc" and returns 0.
int StrCopy(char* target, size_t size, const char* source, size_t count)
{
    if (size == 0)
        return kErrTruncated;
    size_t limit = count < size ? count : size;
    if (limit > 0)
        --limit;
    const size_t n = strnlen(source, limit);
    std::memcpy(target, source, n);
    target[n] = 0;
    return strnlen(source, size) >= size ? kErrTruncated : 0;
}

char* StrTok(char* text, const char* delimiters, char** state)
{
    return strtok_r(text, delimiters, state);
}

// All or nothing: a block that is too large leaves the target untouched, where the string copies
// would cut it.
int MemMove(void* target, size_t size, const void* source, size_t count)
{
    if (count > size)
        return kErrTruncated;
    std::memmove(target, source, count);
    return 0;
}

int WcsCopy(wchar_t* target, size_t size, const wchar_t* source, size_t /*count*/)
{
    return WcsCopyN(target, size, source);
}

int WcsCopyN(wchar_t* target, size_t size, const wchar_t* source)
{
    if (size == 0)
        return 0;
    // wcsncpy fills the rest of the buffer with zeros, so all of size must be writable. It adds no
    // terminator when the source fills the buffer, hence the next line.
    std::wcsncpy(target, source, size);
    target[size - 1] = 0;
    return 0;
}

int WcsCat(wchar_t* target, size_t size, const wchar_t* source, size_t /*count*/)
{
    if (size == 0)
        return kErrTruncated;
    const size_t have = wcsnlen(target, size);
    // Size is at least 1 here, so size - 1 cannot wrap. A target without a terminator gives have
    // == size; it is closed at its last element and nothing is appended.
    if (have >= size - 1)
    {
        target[size - 1] = 0;
        return kErrTruncated;
    }
    WcsCatN(target, size, source);
    return 0;
}

int WcsCatN(wchar_t* target, size_t size, const wchar_t* source)
{
    if (size == 0)
        return 0;
    const size_t have = wcsnlen(target, size);
    if (have < size - 1)
    {
        // One element is kept for the terminator. With size 6 and "abc" in the target the room is
        // 2, so appending "xyz" gives "abcxy".
        const size_t room = size - 1 - have;
        const size_t n = wcsnlen(source, room);
        std::wmemcpy(target + have, source, n);
        target[have + n] = 0;
    }
    target[size - 1] = 0;
    return 0;
}

const wchar_t* WcsChr(const wchar_t* text, wchar_t ch)
{
    return std::wcschr(text, ch);
}

wchar_t* WcsChrMutable(wchar_t* text, wchar_t ch)
{
    return std::wcschr(text, ch);
}
