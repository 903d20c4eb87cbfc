#include "Text/StringConversionMethods.h"

#include "Foundation/Text/TextConversion.h"
#include "Text/Utf8Characters.h"

OsString StringConversionMethods::ConvertStringToOsString(std::string_view text)
{
    return Utf8ToOs(text);
}

std::string StringConversionMethods::ConvertOsStringToString(const OsString& text)
{
    return OsToUtf8(text.c_str());
}

utfstring StringConversionMethods::ConvertStringToUtfString(std::string_view text)
{
    return utfstring(text);
}

std::optional<std::string> StringConversionMethods::ConvertUtfStringToString(const char* text)
{
    if (!text)
        return std::string();
    const std::string_view bytes(text);
    if (!IsValidUtf8Text(bytes))
        return std::nullopt;
    return std::string(bytes);
}
