#pragma once
// One token of CSS text, as the tokenizer of the CSS syntax produces it.
#include <cstdint>
#include <string>

enum class CssTokenType : uint8_t
{
    Ident,
    Function,
    AtKeyword,
    Hash,
    String,
    BadString,
    Url,
    BadUrl,
    Delim,
    Number,
    Percentage,
    Dimension,
    Whitespace,
    Cdo,
    Cdc,
    Colon,
    Semicolon,
    Comma,
    OpenSquare,
    CloseSquare,
    OpenParen,
    CloseParen,
    OpenCurly,
    CloseCurly,
    Eof,
};

struct CssToken
{
    CssTokenType type = CssTokenType::Eof;
    // Ident, function (without its parenthesis), at-keyword and hash names, string and url values,
    // the unit of a dimension, and the one character of a delim; all UTF-8 with escapes resolved.
    std::string value;
    double number = 0;        // number, percentage and dimension
    bool isInteger = false;   // number and dimension: the integer type flag
    bool isIdentHash = false; // hash: the "id" type flag
    uint32_t line = 1;        // where the token starts, both counted from 1
    uint32_t column = 1;
    uint32_t begin = 0; // the token's source text is text[begin, end) of the tokenized input
    uint32_t end = 0;

    bool Is(CssTokenType t) const { return type == t; }
    bool IsDelim(char c) const { return type == CssTokenType::Delim && value.size() == 1 && value[0] == c; }
};
