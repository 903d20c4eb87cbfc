#pragma once
// Text helpers that go with links: script routes and templates in
// addresses, replacing text, the label hash and a link's fragment.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <string_view>

class CLink;

// True when the text has a '#' and what follows its first '#' contains a '/'
// or is '!' and at least one more character (a client-side route).
bool IsJavaScriptRoutingUrl(std::string_view text);
// True when the text holds both "{{" and "}}".
bool IsJavaScriptTemplateUrl(std::string_view text);
// Replaces every occurrence of search, left to right, going on after each
// inserted replacement; returns the number of replacements. An empty search
// text replaces nothing.
int ReplaceAll(utfstring& text, std::string_view search, std::string_view replacement);
// The 33-multiplier hash from 5381 over the bytes (as signed 8-bit values),
// passing over space, tab, CR and LF.
uint64_t HashText(std::string_view text);
uint64_t HashTextContinue(uint64_t hash, std::string_view text);
// The fragment of a raw address parsed against the address it resolved to
// (none when empty), without its '#' and percent-decoded; empty when there
// is none.
utfstring GetUrlFragment(const utfstring& rawUrl, const utfstring& url);
// The same for the link's raw address and address.
utfstring GetUrlFragment(const CLink& link);
