// Formatting of the Windows-style layer, under a UTF-8 locale so that "%ls"
// produces UTF-8 and numbers use "." as decimal separator.
#include "Platform/WinPort.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

namespace
{

locale_t MakeUtf8Locale()
{
    // en_US.UTF-8 where it is installed; every Debian system has C.UTF-8.
    for (const char* name : {"en_US.UTF-8", "C.UTF-8"})
        if (locale_t loc = newlocale(LC_ALL_MASK, name, nullptr))
            return loc;
    return newlocale(LC_ALL_MASK, "C", nullptr);
}

} // namespace

void UseUtf8Locale()
{
    // Made once and kept for the life of the process.
    static const locale_t utf8 = MakeUtf8Locale();
    if (utf8)
        uselocale(utf8);
}

int VFormatBuffer(char* buffer, size_t size, size_t /*count*/, const char* format, va_list args)
{
    UseUtf8Locale();
    if (size == 0)
        return -1;
    const int n = vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    return n >= 0 && static_cast<size_t>(n) < size ? n : -1;
}

int FormatBuffer(char* buffer, size_t size, size_t /*count*/, const char* format, ...)
{
    UseUtf8Locale();
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = 0;
    return n;
}

int VFormatBufferW(wchar_t* buffer, size_t size, size_t /*count*/, const wchar_t* format, va_list args)
{
    UseUtf8Locale();
    if (size == 0)
        return -1;
    const int n = vswprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    return n;
}

int FormatBufferW(wchar_t* buffer, size_t size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VFormatBufferW(buffer, size, 0, format, args);
    va_end(args);
    return n;
}

int FormatBufferW2(wchar_t* buffer, size_t size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VFormatBufferW(buffer, size, 0, format, args);
    va_end(args);
    return n;
}
