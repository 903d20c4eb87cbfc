#include "Text/ScanTexts.h"

#include "Text/StringMethods.h"
#include "Text/URLMethods.h"
#include "Text/Utf8Characters.h"

#include <glib.h>

std::string BuildScanTypeText(std::string_view scopeTitle)
{
    std::string text = "Map ";
    for (const std::string_view title : kScopeTitles)
        if (scopeTitle == title)
            return text.append(title);
    return text;
}

std::vector<std::string> KeepAdditionalURLs(const std::vector<std::string>& entries)
{
    std::vector<std::string> kept;
    for (const std::string& entry : entries)
        if (!StringMethods::CheckIfStringIsEmpty(entry) && URLMethods::ExtractURLFromString(entry))
            kept.push_back(entry);
    return kept;
}

std::string JoinAdditionalURLs(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : KeepAdditionalURLs(entries))
    {
        if (!text.empty())
            text += '\n';
        text += entry;
    }
    return text;
}

std::vector<std::string> SplitAdditionalURLs(std::string_view text)
{
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start))
    {
        entries.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    entries.emplace_back(text.substr(start));
    return entries;
}

std::optional<std::string> FileURLFromPath(const std::filesystem::path& path)
{
    if (path.empty())
        return std::nullopt;
    gchar* const uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri)
        return std::nullopt;
    std::string text = uri;
    g_free(uri);
    return text;
}

std::optional<LocalFolderScan> PlanLocalFolderScan(const std::filesystem::path& folder,
                                                   std::string_view rememberedText)
{
    const std::vector<std::filesystem::path> files =
        URLMethods::RecursivelyExtractFilesFromDirectory(folder, true);
    if (files.empty())
        return std::nullopt;
    const auto fileUrl = [](const std::filesystem::path& file) { return FileURLFromPath(file).value_or(""); };
    LocalFolderScan scan;
    scan.startUrl = fileUrl(files.front());
    if (scan.startUrl.empty())
        return std::nullopt;
    scan.remembered = SplitAdditionalURLs(rememberedText);
    for (size_t i = 1; i < files.size(); ++i)
        scan.remembered.push_back(fileUrl(files[i]));
    scan.extraUrls = KeepAdditionalURLs(scan.remembered);
    return scan;
}

namespace
{
std::string TwoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string CountedUnit(int count, const char* unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}
} // namespace

std::string TimeStringFromSeconds(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - 60 * hours;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds % 60);
}

std::string AccessibilityTimeStringFromSeconds(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - 60 * hours;
    std::string text;
    if (hours >= 1)
        text += CountedUnit(hours, "hour") + ", ";
    if (minutes > 0 || hours > 0)
        text += CountedUnit(minutes, "minute") + ", ";
    return text + CountedUnit(seconds % 60, "second");
}

std::string ShortenedStringFromString(std::string_view text, size_t maximum)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    if (characters.size() <= maximum)
        return std::string(text);
    return EncodeUtf8Characters(characters.substr(0, maximum)) + "...";
}
