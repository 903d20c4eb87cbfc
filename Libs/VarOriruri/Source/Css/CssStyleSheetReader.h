#pragma once
// Reads a style sheet's bytes into a CCssEngine::CssStyleSheet: finds its character set, parses it
// with the CSS syntax, builds style rules with their selectors and declarations and the other rules,
// and files the style rules in the sheet's indexes. Malformed text never fails: what the syntax
// throws away is counted as parse errors in the sheet's data.
#include "Css/CssEngine.h"

#include <string_view>

class CCssParser;
struct CssRawRule;
struct CssTokenRange;

class CCssStyleSheetReader
{
public:
    // Rule lists nested deeper than this (@media in @supports in ...) are dropped as parse errors.
    static constexpr int kMaxNesting = 32;

    // The character set of a style sheet's bytes: a byte-order mark, else the protocol's charset,
    // else a "@charset" rule at the very start, else the referring document's, else UTF-8.
    // Gives the encoding's canonical label ("utf-8", "windows-1252", ...).
    static utfstring DetermineEncoding(std::string_view bytes, std::string_view protocolCharset = {},
                                       std::string_view environmentCharset = {});

    // Replaces the sheet's rules, indexes and data with the sheet read from `bytes`. The sheet's page
    // and address are left as they are.
    static void Read(std::string_view bytes, CCssEngine::CssStyleSheet& sheet,
                     std::string_view protocolCharset = {}, std::string_view environmentCharset = {});

    // Reads a style sheet file; false (and the sheet untouched) when the file cannot be read.
    static bool ReadFile(const std::string& path, CCssEngine::CssStyleSheet& sheet);
};
