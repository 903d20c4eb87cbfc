#pragma once
// Texts and counts of the main window's browser: the window title, the
// shortened status text, the find bar's occurrence counter and the download
// progress and notification texts.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// "Title - Quorvane" for a page with a title, else "Quorvane".
std::string BuildMainWindowTitle(std::string_view pageTitle);

// The status text: longer than 120 characters, its first 120 and "...".
constexpr size_t kStatusTextMaximumLength = 120;
std::string ShortenStatusText(std::string_view text);

// Where the find bar stands. The index is one more than the number of the
// current occurrence (2 for the first), 0 while no search is active.
struct FindState
{
    int32_t index = 0;
    int32_t occurrences = 0;
    std::string lastSearchedWord;
};
enum class FindStep
{
    None,     // empty text: the search is reset
    New,      // a new text: searched from its first occurrence
    Next,     // the same text, the next occurrence
    Previous, // the same text, the previous occurrence
    Again,    // the same text, the current occurrence again
};
// Moves the state for a search of the text; the answer says what to ask of
// the page. Forward and backward both cycle through 2 … occurrences + 1.
FindStep AdvanceFindState(FindState& state, std::string_view text, bool forward, bool move);
// The counter "current/total"; empty for an empty text or one longer than 27 characters.
std::string BuildFindCounterText(std::string_view text, const FindState& state);

// One running download: bytes written so far and bytes expected (-1 when
// the server did not say).
struct DownloadProgress
{
    int64_t bytesReceived = 0;
    int64_t bytesExpected = 0;
};
// The combined percentage of the downloads; -1 when there is none or it
// cannot be computed. The received bytes of every download count; the
// expected bytes of those that know them.
int32_t CalculateDownloadCompletePercent(std::span<const DownloadProgress> downloads);
// " - 42% complete", or "" without a percentage.
std::string BuildDownloadCompletePercentText(int32_t percent);
// "1 file - 42% complete", "3 files".
std::string BuildDownloadCountText(size_t downloads, int32_t percent);

struct DownloadNotification
{
    std::string title;
    std::string text;
};
// What the user is told when a download ends: the file name may be
// missing; an error code means the download failed.
DownloadNotification BuildDownloadNotification(std::optional<std::string_view> fileName,
                                               std::optional<int64_t> errorCode);
