#pragma once
// Case-insensitive search.
#include "Foundation/Text/AsciiCase.h"
#include "Platform/StringTypes.h"

#include <string_view>

// The first position in text where pattern matches ignoring case, or null.
// An empty pattern matches at the start of a non-empty text; an empty (or
// null) text matches nothing.
const char* StrStrI(const char* text, const char* pattern);
const wchar_t* StrStrIW(const wchar_t* text, const wchar_t* pattern);
