// Case-insensitive search and ASCII lowering.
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
    const size_t length = wcslen(pattern);
    for (const wchar_t* at = text; *at; ++at)
        if (wcsncasecmp(at, pattern, length) == 0)
            return at;
    return nullptr;
}

utfstring ToLowerAscii(std::string_view text)
{
    utfstring lowered(text);
    for (char& byte : lowered)
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<char>(byte - 'A' + 'a');
    return lowered;
}

namespace
{
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}
