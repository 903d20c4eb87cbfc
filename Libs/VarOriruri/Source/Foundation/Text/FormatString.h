#pragma once
// printf-style formatting into strings that grow as needed, under the UTF-8
// locale. "%hs" is read as "%s": in the narrow forms both take narrow (UTF-8)
// text, in the wide forms both take narrow text and "%ls" takes wide text.
//
// The result is tried in buffers of 512, 1024 ... 524288 characters; a text
// that needs more than 524285 characters, or that the C library refuses to
// format (a wide argument holding no character, say), gives an empty string.
#include "Platform/StringTypes.h"

#include <cstdarg>
#include <cstddef>

inline constexpr size_t kFormatFirstSize = 512;
inline constexpr size_t kFormatLastSize = 524288;

// The narrow form; utfstring is the same type here, so it serves both.
std::string FormatString(const char* format, ...);
std::string VFormatString(const char* format, va_list args);

OsString FormatStringW(const wchar_t* format, ...);
OsString VFormatStringW(const wchar_t* format, va_list args);
