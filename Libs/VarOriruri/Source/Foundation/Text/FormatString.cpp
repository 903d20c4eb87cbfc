// Growing printf-style formatting over the bounded formatters.
#include "Foundation/Text/FormatString.h"

#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"

namespace
{

// Formats into sizes 512, 1024 ... 524288 until the text fits with room to
// spare. formatInto(buffer, size, format, args) returns the length written,
// or a negative number when the text did not fit.
template <class String, class Formatter>
String GrowAndFormat(const typename String::value_type* format, va_list args, Formatter formatInto)
{
    String result;
    // A negative length does not tell a short buffer from a format error, so both run through the
    // larger sizes before the function gives up.
    for (size_t size = kFormatFirstSize; size <= kFormatLastSize; size *= 2)
    {
        result.resize(size);
        va_list copy;
        // Formatting uses up a va_list, so each attempt works on a fresh copy and args stays
        // usable for the next one.
        va_copy(copy, args);
        const int length = formatInto(result.data(), size, format, copy);
        va_end(copy);
        // The longest text accepted in a buffer of 512 has 509 characters; one of 510 is formatted
        // again in 1024.
        if (length >= 0 && static_cast<size_t>(length) < size - 2)
        {
            result.resize(static_cast<size_t>(length));
            return result;
        }
    }
    return String();
}

} // namespace

std::string VFormatString(const char* format, va_list args)
{
    if (!format)
        return {};
    // The format is copied because the caller's text is const and the replacement changes it in
    // place.
    std::string rewritten(format);
    ReplaceAll(rewritten, "%hs", "%s");
    return GrowAndFormat<std::string>(rewritten.c_str(), args,
                                      [](char* buffer, size_t size, const char* text, va_list list)
                                      { return VFormatBuffer(buffer, size, size - 1, text, list); });
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The list is only copied from in there, so ending it stays the task of this function.
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

OsString VFormatStringW(const wchar_t* format, va_list args)
{
    if (!format)
        return {};
    // The rewritten copy must outlive the formatting, which reads it through c_str().
    OsString rewritten(format);
    ReplaceAll(rewritten, L"%hs", L"%s");
    return GrowAndFormat<OsString>(rewritten.c_str(), args,
                                   [](wchar_t* buffer, size_t size, const wchar_t* text, va_list list)
                                   { return VFormatBufferW(buffer, size, size - 1, text, list); });
}

OsString FormatStringW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    OsString result = VFormatStringW(format, args);
    va_end(args);
    return result;
}
