#pragma once
// Case-insensitive search and ASCII lowering.
#include "Platform/StringTypes.h"

#include <string_view>

// The first position in text where pattern matches ignoring case, or null.
// An empty pattern matches at the start of a non-empty text; an empty (or
// null) text matches nothing.
const char* StrStrI(const char* text, const char* pattern);
const wchar_t* StrStrIW(const wchar_t* text, const wchar_t* pattern);

// Whether text starts with prefix, the letters A to Z matching their lower
// case and every other byte only itself.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A copy with the bytes A to Z lowered and every other byte unchanged.
utfstring ToLowerAscii(std::string_view text);
