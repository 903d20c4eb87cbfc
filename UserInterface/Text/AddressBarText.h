#pragma once
// How the address field colours what it holds: an http or https address
// with a path shows its scheme and host in the text colour and the path, from
// the first slash after the host, dimmed.
#include <optional>
#include <string>
#include <string_view>

class AddressBarText
{
public:
    AddressBarText() = delete;

    // The scheme in lower case when it is "http" or "https", else none.
    static std::optional<std::string> ExtractHTTPOrHTTPSSchemeFromURL(std::string_view url);
    // From the first "/" at or after index 8 (the length of "https://") to
    // the end; none when there is no such "/" or the path is "/" alone.
    static std::optional<std::string> ExtractValidPathFromURL(std::string_view url);
    // Where the dimmed part of the text begins, in bytes; none when all of it
    // takes the text colour.
    static std::optional<size_t> FindDimmedPathStart(std::string_view text);

    // What the field shows in place of the addresses of the program's own
    // help pages.
    static std::string GetPlaceholderAddressBarText();
    // Whether the field shows its placeholder in place of that address: it
    // holds the text that marks the help pages' addresses.
    static bool ShowsPlaceholderInsteadOf(std::string_view address, std::string_view helpPagesIdentifier);
};
