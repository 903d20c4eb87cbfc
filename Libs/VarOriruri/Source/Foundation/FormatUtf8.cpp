// Formatting into growing UTF-8 and wide strings.
#include "Foundation/FormatUtf8.h"

#include "Foundation/TextConversion.h"
#include "Foundation/WinPort.h"

#include <cstdio>

utfstring VFormatUtf8(const char* format, va_list args)
{
    if (!format)
        return {};
    // vsnprintf converts "%ls" arguments by the current locale, so this has to come before both
    // formatting passes.
    UseUtf8Locale();
    char small[512];
    va_list copy;
    // A pass uses up its va_list, so each one works on a fresh copy of args.
    va_copy(copy, args);
    const int needed = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return format;
    // The count leaves out the terminator: 511 bytes still fit the 512-byte buffer, 512 do not.
    if (static_cast<size_t>(needed) < sizeof small)
        return utfstring(small, static_cast<size_t>(needed));
    utfstring result(static_cast<size_t>(needed) + 1, '\0');
    va_copy(copy, args);
    const int written = vsnprintf(result.data(), result.size(), format, copy);
    va_end(copy);
    if (written < 0)
        return format;
    // Drops the extra byte that held the terminator: for 512 bytes of text the buffer has 513 and
    // is cut back to 512.
    result.resize(static_cast<size_t>(written) < result.size() ? static_cast<size_t>(written)
                                                               : result.size() - 1);
    return result;
}

utfstring FormatUtf8(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    utfstring result = VFormatUtf8(format, args);
    va_end(args);
    return result;
}

OsString VFormatOs(const wchar_t* format, va_list args)
{
    if (!format)
        return {};
    // Only the format is converted; the arguments stay as passed, so "%ls" still expects wide
    // text.
    const utfstring narrowFormat = OsToUtf8(format);
    return Utf8ToOs(VFormatUtf8(narrowFormat.c_str(), args));
}

OsString FormatOs(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    OsString result = VFormatOs(format, args);
    va_end(args);
    return result;
}
