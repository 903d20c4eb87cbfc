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
// The fragment of the link's raw address parsed against its address, without
// its '#' and percent-decoded; empty when there is none.
utfstring GetUrlFragment(const CLink& link);
