/*
 * Reads a build number out of a version text and builds a progress label, cutting long file names
 * by character and not by byte.
 */
#include "Text/WindowTexts.h"

#include "Text/Utf8Characters.h"

#include <algorithm>
#include <charconv>

int64_t ParseAppBuildNumber(std::string_view version)
{
    const size_t dot = version.rfind('.');
    if (dot == std::string_view::npos)
        return -1;
    const std::string_view after = version.substr(dot + 1);
    // Read as a number: leading digits count, like the integer value of a text.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(after.data(), after.data() + after.size(), value);
    // "1.4.210b" gives 210, since reading stops at the first non-digit; a number too large for
    // int64_t sets error and gives -1.
    if (error != std::errc() || end == after.data() || value < 1)
        return -1;
    return value;
}

std::string BuildOpenSaveOperationText(std::string_view operation, std::string_view fileName)
{
    constexpr size_t kLongest = 40;
    constexpr size_t kKept = 18;
    std::string name(fileName);
    const std::u32string characters = DecodeUtf8Characters(fileName);
    // A name of 41 characters becomes 18 + 1 + 18 = 37; keeping the end leaves a short file
    // extension visible.
    if (characters.size() > kLongest)
    {
        std::u32string shortened = characters.substr(0, kKept);
        shortened += U'\u2026';
        shortened += characters.substr(characters.size() - kKept);
        name = EncodeUtf8Characters(shortened);
    }
    return std::string(operation) + " \"" + name + "\"";
}
