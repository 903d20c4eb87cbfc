#pragma once
// The ASCII case helpers: the letters A to Z against a to z, every other byte
// or code point only itself, whatever the locale. Scheme, host, label,
// keyword and header names compare this way.
#include "Platform/StringTypes.h"

#include <string_view>

constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char32_t LowerAsciiCodePoint(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// A copy with the bytes A to Z lowered.
utfstring ToLowerAscii(std::string_view text);
// A copy with the characters A to Z lowered.
OsString ToLowerAscii(const OsString& text);
// Lowers the bytes A to Z of text.
void LowerAsciiInPlace(utfstring& text);

// Whether text equals lower, a text in lower case, ignoring ASCII case.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower);
// Whether text starts with prefix ignoring ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Whether part occurs in text ignoring ASCII case.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part);
