#pragma once
// What the user types into the address bar or the new-scan dialog becomes an
// address or a web search; the files of a local folder for a scan of local
// files. Addresses are texts; no answer (std::nullopt) means "no address".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class URLMethods
{
public:
    URLMethods() = delete;

    // The host of the web searches that typed text turns into.
    static constexpr std::string_view kSearchEngineHost = "www.bing.com";

    // The address for typed text, or none when the text is to be searched for.
    static std::optional<std::string> ExtractURLFromString(std::string_view text);
    // The web-search address for typed text; none for empty text.
    static std::optional<std::string> ExtractSearchEngineQueryURLFromString(std::string_view text);
    // Text beginning with "?" is always searched for.
    static bool CheckIfStringIsForcedSearchEngineQuery(std::string_view text);
    // A "file:///…" address for an address that is a path or a file address, else none.
    static std::optional<std::string> CheckIfURLIsFilePath(std::string_view url);
    static bool CheckIfURLIsDirectory(const std::filesystem::path& path);
    // Not empty, begins with a letter, then letters, digits, "+" and "-".
    static bool CheckIfURLSchemeIsValid(std::string_view scheme);
    // A host name or dotted IPv4 address; a single name needs a valid port.
    static bool CheckIfHostIsValid(std::string_view host, std::optional<int64_t> port);
    // Four dot-separated parts of digits, each 0 to 255.
    static bool CheckIfIPAddressIsValid(std::string_view text);
    static bool CheckIfPortNumberIsValid(std::optional<int64_t> port);
    // "scheme://rest" when that is a well-formed address.
    static std::optional<std::string> BuildURLWithScheme(std::string_view scheme, std::string_view rest);
    // Every file under the folder in the order the walk meets it (not
    // sorted); folders themselves are not listed, and the walk does not
    // follow links to folders. With skipHidden, names beginning with "."
    // are left out and hidden folders not entered.
    static std::vector<std::filesystem::path>
    RecursivelyExtractFilesFromDirectory(const std::filesystem::path& folder, bool skipHidden);

    // An address split at its scheme (RFC 3986, section 3.1): the scheme, if
    // any, and everything after its colon. None when the text holds a
    // character no address may hold or a bad percent escape.
    struct ParsedUrl
    {
        std::optional<std::string> scheme;
        std::string resourceSpecifier;
    };
    static std::optional<ParsedUrl> ParseUrl(std::string_view text);
};
