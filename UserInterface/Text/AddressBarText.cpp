#include "Text/AddressBarText.h"

#include "Text/URLMethods.h"

#include <algorithm>

namespace
{
// The length of "https://": a path begins at or after it.
constexpr size_t kPathSearchStart = 8;
} // namespace

std::optional<std::string> AddressBarText::ExtractHTTPOrHTTPSSchemeFromURL(std::string_view url)
{
    const std::optional<URLMethods::ParsedUrl> parsed = URLMethods::ParseUrl(url);
    if (!parsed || !parsed->scheme)
        return std::nullopt;
    std::string scheme = *parsed->scheme;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return scheme;
}

std::optional<std::string> AddressBarText::ExtractValidPathFromURL(std::string_view url)
{
    if (url.size() <= kPathSearchStart)
        return std::nullopt;
    const size_t slash = url.find('/', kPathSearchStart);
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view path = url.substr(slash);
    if (path.empty() || path == "/")
        return std::nullopt;
    return std::string(path);
}

std::optional<size_t> AddressBarText::FindDimmedPathStart(std::string_view text)
{
    if (text.empty() || !ExtractHTTPOrHTTPSSchemeFromURL(text))
        return std::nullopt;
    const std::optional<std::string> path = ExtractValidPathFromURL(text);
    if (!path)
        return std::nullopt;
    const size_t start = text.find(*path, kPathSearchStart);
    if (start == std::string_view::npos)
        return std::nullopt;
    return start;
}

std::string AddressBarText::GetPlaceholderAddressBarText()
{
    constexpr std::string_view what = "map";
    constexpr std::string_view local = "map a local site";
    return "Enter the URL of the website you wish to " + std::string(what) +
           ", or click the \"Open File...\" button to " + std::string(local);
}

bool AddressBarText::ShowsPlaceholderInsteadOf(std::string_view address, std::string_view helpPagesIdentifier)
{
    return !helpPagesIdentifier.empty() && address.find(helpPagesIdentifier) != std::string_view::npos;
}
