#include "Text/BrowserTexts.h"

#include "Text/Utf8Characters.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr std::string_view kProductName = "Quorvane";
constexpr size_t kLongestCountedFindText = 27;

} // namespace

std::string BuildMainWindowTitle(std::string_view pageTitle)
{
    if (pageTitle.empty())
        return std::string(kProductName);
    return std::string(pageTitle) + " - " + std::string(kProductName);
}

std::string ShortenStatusText(std::string_view text)
{
    const std::u32string characters = DecodeUtf8Characters(text);
    if (characters.size() <= kStatusTextMaximumLength)
        return std::string(text);
    return EncodeUtf8Characters(characters.substr(0, kStatusTextMaximumLength)) + "...";
}

FindStep AdvanceFindState(FindState& state, std::string_view text, bool forward, bool move)
{
    if (text.empty())
    {
        state = FindState{};
        return FindStep::None;
    }
    const auto advance = [&state](bool ahead)
    {
        if (ahead)
            state.index = (state.index > state.occurrences ? 1 : state.index) + 1;
        else
            state.index = state.index <= 2 ? state.occurrences + 1 : state.index - 1;
    };
    if (text != state.lastSearchedWord)
    {
        state.index = 1;
        state.occurrences = 1;
        state.lastSearchedWord = std::string(text);
        // A new text starts at its first occurrence whatever the direction.
        if (move)
            advance(true);
        return FindStep::New;
    }
    if (!move)
        return FindStep::Again;
    advance(forward);
    return forward ? FindStep::Next : FindStep::Previous;
}

std::string BuildFindCounterText(std::string_view text, const FindState& state)
{
    if (text.empty() || DecodeUtf8Characters(text).size() > kLongestCountedFindText)
        return {};
    const int32_t current = std::min(state.occurrences, state.index - 1);
    return std::to_string(current) + "/" + std::to_string(state.occurrences);
}

int32_t CalculateDownloadCompletePercent(std::span<const DownloadProgress> downloads)
{
    if (downloads.empty())
        return -1;
    int64_t received = 0;
    int64_t expected = 0;
    bool anyExpected = false;
    for (const DownloadProgress& download : downloads)
    {
        received += download.bytesReceived;
        if (download.bytesExpected != -1)
        {
            expected += download.bytesExpected;
            anyExpected = true;
        }
    }
    if (!anyExpected || expected == 0)
        return -1;
    const float percent = static_cast<float>(received) / static_cast<float>(expected) * 100.0f;
    return static_cast<int32_t>(std::lround(percent));
}

std::string BuildDownloadCompletePercentText(int32_t percent)
{
    if (percent < 0)
        return {};
    return " - " + std::to_string(percent) + "% complete";
}

std::string BuildDownloadCountText(size_t downloads, int32_t percent)
{
    return std::to_string(downloads) + " file" + (downloads == 1 ? "" : "s") +
           BuildDownloadCompletePercentText(percent);
}

DownloadNotification BuildDownloadNotification(std::optional<std::string_view> fileName,
                                               std::optional<int64_t> errorCode)
{
    if (errorCode)
    {
        const std::string code = std::to_string(*errorCode);
        if (fileName)
            return {"Download failed",
                    "Download of \"" + std::string(*fileName) + "\" has failed (error code " + code + ")."};
        return {"Download failed",
                "The file has not been downloaded successfully (error code " + code + ")."};
    }
    if (fileName)
        return {"Download complete",
                "Download of \"" + std::string(*fileName) + "\" has been completed successfully."};
    return {"Download complete", "File has been downloaded successfully."};
}
