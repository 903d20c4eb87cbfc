#include "Text/URLMethods.h"

#include "Text/StringMethods.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace
{

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string ToLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// RFC 3986, section 2: unreserved and reserved characters, "%" only before two hex digits.
bool HasOnlyUrlCharacters(std::string_view text)
{
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || kAllowed.find(c) != std::string_view::npos)
            continue;
        // An escape needs two more bytes: in "%41" i is 0 and 0 + 2 < 3 holds, while "%4" is
        // refused. Spaces and non-ASCII bytes are refused too, so text holding them never parses
        // as an address.
        if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
        {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

struct Authority
{
    std::string host;
    std::optional<int64_t> port;
};

// The host and port of "scheme://authority/…" (RFC 3986, section 3.2);
// none when the port is not a number.
std::optional<Authority> ReadAuthority(std::string_view url)
{
    const size_t start = url.find("//");
    if (start == std::string_view::npos)
        return Authority{};
    std::string_view authority = url.substr(start + 2);
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    Authority result;
    std::string_view host = authority;
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // A colon counts only after any closing bracket, so the colons inside "[::1]" stay part of the
    // host.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
    {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        // An empty port, as in "example.com:", counts as no port; one with trailing characters or
        // too large for int64_t makes the whole read fail.
        if (!port.empty())
        {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
            if (error != std::errc() || end != port.data() + port.size())
                return std::nullopt;
            result.port = value;
        }
    }
    result.host = ToLower(host);
    return result;
}

} // namespace

std::optional<URLMethods::ParsedUrl> URLMethods::ParseUrl(std::string_view text)
{
    if (!HasOnlyUrlCharacters(text))
        return std::nullopt;
    ParsedUrl parsed;
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), ended by ":".
    const size_t colon = text.find(':');
    // A colon that fails this test is ordinary text: "/a:b" has no scheme. "example.com:8080" does
    // split here, with "example.com" as its scheme, and ExtractURLFromString sorts that out with
    // CheckIfURLSchemeIsValid.
    if (colon != std::string_view::npos && colon > 0 && IsAsciiLetter(text[0]) &&
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c)
                    { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; }))
    {
        parsed.scheme = std::string(text.substr(0, colon));
        parsed.resourceSpecifier = std::string(text.substr(colon + 1));
    }
    else
        parsed.resourceSpecifier = std::string(text);
    return parsed;
}

std::optional<std::string> URLMethods::ExtractURLFromString(std::string_view typed)
{
    // 1. Empty text.
    if (StringMethods::CheckIfStringIsEmpty(typed))
        return std::nullopt;
    // 2. Trimmed; "?" forces a search.
    const std::string text = StringMethods::TrimWhitespaceAtBeginningAndEndOfString(typed);
    if (CheckIfStringIsForcedSearchEngineQuery(text))
        return std::nullopt;
    // 3. A well-formed address.
    const std::optional<ParsedUrl> parsed = ParseUrl(text);
    if (!parsed)
        return std::nullopt;
    // 4. A path or file address.
    if (std::optional<std::string> file = CheckIfURLIsFilePath(text))
        return file;
    // 5. A valid scheme keeps its own rest, less leading slashes.
    if (parsed->scheme && CheckIfURLSchemeIsValid(*parsed->scheme))
    {
        const std::string rest = StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString(
            "/", parsed->resourceSpecifier);
        if (rest.empty())
            return std::nullopt;
        return BuildURLWithScheme(ToLower(*parsed->scheme), rest);
    }
    // 6. Otherwise the text is a host, perhaps with a port and a path.
    const std::string address = "http://" + text;
    if (!ParseUrl(address))
        return std::nullopt;
    // The lower-cased host serves only the check; the address returned keeps the typed spelling.
    // "example.com:8080" arrives here because a valid scheme has no dot, while "cats" has neither
    // dot nor port and is left to the search.
    const std::optional<Authority> authority = ReadAuthority(address);
    if (!authority || !CheckIfHostIsValid(authority->host, authority->port))
        return std::nullopt;
    return address;
}

std::optional<std::string> URLMethods::ExtractSearchEngineQueryURLFromString(std::string_view typed)
{
    if (StringMethods::CheckIfStringIsEmpty(typed))
        return std::nullopt;
    std::string query = StringMethods::TrimWhitespaceAtBeginningAndEndOfString(typed);
    if (CheckIfStringIsForcedSearchEngineQuery(query))
    {
        // The leading "?" is a command and not part of the query. Typed alone it becomes the query
        // itself, so the search is never empty.
        query.erase(0, 1);
        if (query.empty())
            query = "?";
    }
    std::string encoded;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : query)
    {
        // The shift needs the unsigned value, as a negative char would index outside kHex.
        // Encoding goes byte by byte, so "é" becomes "%C3%A9"; a typed "+" becomes "%2B", distinct
        // from the "+" that stands for a space.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~')
            encoded += c;
        else if (c == ' ')
            encoded += '+';
        else
        {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return "http://" + std::string(kSearchEngineHost) + "/search?q=" + encoded;
}

bool URLMethods::CheckIfStringIsForcedSearchEngineQuery(std::string_view text)
{
    return text.starts_with('?');
}

std::optional<std::string> URLMethods::CheckIfURLIsFilePath(std::string_view url)
{
    if (!url.starts_with('/') && !url.starts_with("file:"))
        return std::nullopt;
    const std::optional<ParsedUrl> parsed = ParseUrl(url);
    const std::string specifier = parsed ? parsed->resourceSpecifier : std::string(url);
    const std::string path =
        "/" + StringMethods::RemoveAllOccurrencesOfSubstringFromTheBeginningOfString("/", specifier);
    return BuildURLWithScheme("file", path);
}

bool URLMethods::CheckIfURLIsDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool URLMethods::CheckIfURLSchemeIsValid(std::string_view scheme)
{
    // Stricter than ParseUrl: "." is not accepted, so a dotted host before a port is not taken for
    // a scheme.
    return !scheme.empty() && IsAsciiLetter(scheme[0]) &&
           std::all_of(scheme.begin(), scheme.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-'; });
}

bool URLMethods::CheckIfHostIsValid(std::string_view host, std::optional<int64_t> port)
{
    // 1. Empty.
    if (StringMethods::CheckIfStringIsEmpty(host))
        return false;
    // 2. Labels of letters, digits, "-" and "_", each beginning with a
    // letter or digit and not ending in "-" or "_", separated by single dots.
    bool atLabelStart = true;
    char previous = 0;
    for (const char c : host)
    {
        const bool alphanumeric = IsAsciiLetter(c) || IsAsciiDigit(c);
        if (atLabelStart)
        {
            if (!alphanumeric)
                return false;
            atLabelStart = false;
        }
        else if (c == '.')
        {
            if (previous == '-' || previous == '_')
                return false;
            atLabelStart = true;
        }
        else if (!alphanumeric && c != '-' && c != '_')
            return false;
        previous = c;
    }
    // The last label gets the check that a dot would have triggered. A trailing dot leaves
    // atLabelStart set, so "example.com." is refused.
    if (atLabelStart || previous == '-' || previous == '_')
        return false;
    // 3. to 5.
    if (host == "localhost")
        return true;
    // A host with letters needs a dot or a valid port, so "intranet" alone is refused. One without
    // letters can only pass as an IPv4 address.
    if (std::any_of(host.begin(), host.end(), IsAsciiLetter))
        return host.find('.') != std::string_view::npos || CheckIfPortNumberIsValid(port);
    return CheckIfIPAddressIsValid(host);
}

bool URLMethods::CheckIfIPAddressIsValid(std::string_view text)
{
    int parts = 0;
    size_t start = 0;
    while (true)
    {
        const size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        if (part.empty() || !std::all_of(part.begin(), part.end(), IsAsciiDigit))
            return false;
        // Leading zeros are dropped and the rest is read as decimal: "010" is 10. "000" leaves
        // nothing, so from_chars fails and value stays 0. With at most three digits left, the
        // number cannot overflow.
        const std::string_view significant = part.substr(std::min(part.find_first_not_of('0'), part.size()));
        if (significant.size() > 3)
            return false;
        int value = 0;
        std::from_chars(significant.data(), significant.data() + significant.size(), value);
        if (value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

bool URLMethods::CheckIfPortNumberIsValid(std::optional<int64_t> port)
{
    return port && *port >= 0 && *port <= 65535;
}

std::optional<std::string> URLMethods::BuildURLWithScheme(std::string_view scheme, std::string_view rest)
{
    std::string address = std::string(scheme) + "://" + std::string(rest);
    if (!ParseUrl(address))
        return std::nullopt;
    return address;
}

std::vector<std::filesystem::path>
URLMethods::RecursivelyExtractFilesFromDirectory(const std::filesystem::path& folder, bool skipHidden)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (!CheckIfURLIsDirectory(folder))
        return files;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return files;
    // Folders closed to us by their permissions are skipped; another error ends the walk, and the
    // files found so far are still returned.
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error))
    {
        if (error)
            break;
        const fs::directory_entry& entry = *walk;
        // symlink_status looks at the link itself, so a link to a folder is listed as an entry and
        // not treated as a folder.
        const bool isFolder = entry.symlink_status(error).type() == fs::file_type::directory;
        if (skipHidden && entry.path().filename().string().starts_with('.'))
        {
            // This must come before the next increment, which would otherwise enter the hidden
            // folder.
            if (isFolder)
                walk.disable_recursion_pending();
            continue;
        }
        if (!isFolder)
            files.push_back(entry.path());
    }
    return files;
}
