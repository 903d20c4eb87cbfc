// Case-insensitive search.
#include "Foundation/Text/StringSearch.h"

#include "Platform/WinPort.h"

#include <cstring>
#include <cwchar>
#include <strings.h>

const char* StrStrI(const char* text, const char* pattern)
{
    if (!text || !pattern || !*text)
        return nullptr;
    const size_t length = strlen(pattern);
    // The comparison stops at the terminating zero, so a pattern longer than the remaining text
    // fails there without reading on.
    for (const char* at = text; *at; ++at)
        if (strncasecmp(at, pattern, length) == 0)
            return at;
    return nullptr;
}

const wchar_t* StrStrIW(const wchar_t* text, const wchar_t* pattern)
{
    if (!text || !pattern || !*text)
        return nullptr;
    // wcsncasecmp folds by the thread's locale.
    UseUtf8Locale();
    // With an empty pattern the length is 0 and the first comparison already succeeds, which gives
    // the start of the text.
    const size_t length = wcslen(pattern);
    for (const wchar_t* at = text; *at; ++at)
        if (wcsncasecmp(at, pattern, length) == 0)
            return at;
    return nullptr;
}
