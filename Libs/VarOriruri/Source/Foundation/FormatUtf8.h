#pragma once
// printf-style formatting into a string that grows to fit, under the UTF-8
// locale: "%hs" and "%s" take narrow (UTF-8) text, "%ls" wide text, and the
// result is UTF-8. A format that the C library refuses (say, a wide argument
// holding a value that is no character) gives the format text itself, so a
// caller always has something to show.
#include "Foundation/StringTypes.h"

#include <cstdarg>

utfstring VFormatUtf8(const char* format, va_list args);
utfstring FormatUtf8(const char* format, ...);

// The same with a wide format and a wide result.
OsString VFormatOs(const wchar_t* format, va_list args);
OsString FormatOs(const wchar_t* format, ...);
