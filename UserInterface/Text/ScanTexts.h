#pragma once
// Texts of a scan started from the main window: the scope titles, the scan
// type line of the progress sheet, the remembered extra start addresses and
// the sheet's clock and shortened labels.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The scope titles, one per row of the scope choice, in its order. A scope is
// recognised by its title wherever it is compared, so the four differ.
inline constexpr std::string_view kEntireSiteScopeTitle = "Entire Site";
inline constexpr std::string_view kFolderScopeTitle = "Folder";
inline constexpr std::string_view kPageScopeTitle = "Page";
inline constexpr std::string_view kPageAndLinksScopeTitle = "Page and Links";
inline constexpr std::string_view kScopeTitles[] = {kEntireSiteScopeTitle, kFolderScopeTitle, kPageScopeTitle,
                                                    kPageAndLinksScopeTitle};

// "Map Entire Site", "Map Folder", "Map Page", "Map Page and Links"; "Map "
// for a title that is none of the four.
std::string BuildScanTypeText(std::string_view scopeTitle);

// The extra start addresses worth remembering, in order: not empty and an
// address.
std::vector<std::string> KeepAdditionalURLs(const std::vector<std::string>& entries);
// The remembered form: the kept addresses joined by "\n".
std::string JoinAdditionalURLs(const std::vector<std::string>& entries);
// The remembered form split at "\n" (an empty text gives one empty entry).
std::vector<std::string> SplitAdditionalURLs(std::string_view text);

// The file: address of a local file, percent-encoded; none for an empty or
// relative path.
std::optional<std::string> FileURLFromPath(const std::filesystem::path& path);

// A scan of a local folder: its first file (hidden ones skipped) is the
// start; the remembered extra addresses followed by the addresses of the
// other files, in the order of the folder's listing, are remembered, and the
// addresses among them are the scan's extra start addresses. None when the
// folder holds no file.
struct LocalFolderScan
{
    std::string startUrl;
    std::vector<std::string> remembered;
    std::vector<std::string> extraUrls;
};
std::optional<LocalFolderScan> PlanLocalFolderScan(const std::filesystem::path& folder,
                                                   std::string_view rememberedText);

// "01:02:05" for 3725 seconds; hours are not capped.
std::string TimeStringFromSeconds(int seconds);
// "1 hour, 1 minute, 1 second"; the hours only from one hour, the minutes
// from one minute or one hour, the seconds always.
std::string AccessibilityTimeStringFromSeconds(int seconds);
// Longer than the maximum (in characters): its first maximum characters and "...".
std::string ShortenedStringFromString(std::string_view text, size_t maximum);
