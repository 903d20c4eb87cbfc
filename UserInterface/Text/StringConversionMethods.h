#pragma once
// The crossing between the interface's texts (UTF-8) and the engine's:
// OsString (code points), utfstring (UTF-8 bytes) and C strings. Every call
// from the interface into the engine that passes text goes through here.
#include "Platform/StringTypes.h"

#include <optional>
#include <string>
#include <string_view>

class StringConversionMethods
{
public:
    StringConversionMethods() = delete;

    // Through the engine's UTF-8 conversion; a text it cannot convert gives "".
    static OsString ConvertStringToOsString(std::string_view text);
    // The characters up to the first zero character.
    static std::string ConvertOsStringToString(const OsString& text);
    static utfstring ConvertStringToUtfString(std::string_view text);
    // "" for a null pointer; none when the bytes are not valid UTF-8.
    static std::optional<std::string> ConvertUtfStringToString(const char* text);
};
