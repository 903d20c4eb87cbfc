#pragma once
// The parts of link resolution other units and tests reach.
#include "Platform/StringTypes.h"
#include "WebAccess/Http/PageHeaders.h"

#include <cstdint>
#include <string_view>

class CPage;

// The host of the web-standards consortium's site: its extension-less
// addresses count as aliases, and its servers' ETags are not compared.
inline constexpr std::string_view kStandardsHost = "www.w3.org";

// The scheme type of a scheme name (lower case, without ':').
uint8_t SchemeTypeOfName(std::string_view scheme);

// Resolves a wide address against the base link of the source page (none
// without a page): the address becomes the parsed address when it parses,
// and the scheme type follows the parsed scheme, else the source page's.
void ResolveAgainstBase(OsString& address, uint8_t& scheme, const CPage* source);

// What resolution makes of a found address: the absolute address, the text
// as found (without leading white space) and the scheme type.
struct CResolvedAddress
{
    utfstring url;
    utfstring raw;
    uint8_t scheme = 0;
};

// The base a page's found addresses are resolved against: the address of
// its base link (empty: none) and the scheme of its own link.
struct CResolveBase
{
    utfstring baseUrl;
    uint8_t ownScheme = 0;

    // The page's, under the web lock (none without a page).
    static CResolveBase OfPage(const CPage* source);
    bool operator==(const CResolveBase&) const = default;
};

// Resolves an address text found on a page for a link of the type, as a
// link built from it resolves it before the alias step; reads nothing but
// the base and the ignored query parameters of the settings, so it may run
// on any thread.
CResolvedAddress ResolveAddressText(const char* text, int type, const CResolveBase& base);

// The header request alias resolution makes (the browser control's by
// default); tests may point it elsewhere.
using AliasHeaderRequest = CPageHeaders (*)(const utfstring& url);
extern AliasHeaderRequest g_aliasHeaderRequest;
// The header-only request of the application's browser control.
CPageHeaders RequestHeadersThroughBrowser(const utfstring& url);
