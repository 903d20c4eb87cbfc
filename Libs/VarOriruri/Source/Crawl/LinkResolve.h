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

// The header request alias resolution makes (the browser control's by
// default); tests may point it elsewhere.
using AliasHeaderRequest = CPageHeaders (*)(const utfstring& url);
extern AliasHeaderRequest g_aliasHeaderRequest;
// The header-only request of the application's browser control.
CPageHeaders RequestHeadersThroughBrowser(const utfstring& url);
