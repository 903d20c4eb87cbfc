#pragma once
// Turns CSS text into tokens after the tokenization rules of the CSS syntax: escapes, comments,
// strings, urls, numbers and the rest. Every input gives a token stream that ends in an EOF token;
// unterminated strings, comments and urls, stray backslashes and invalid escapes are parse errors
// that the tokenizer counts and gets past, never failures. Work is linear in the input's length.
#include "Css/CssToken.h"

#include <string>
#include <string_view>
#include <vector>

class CCssTokenizer
{
public:
    // `text` is UTF-8; invalid sequences become U+FFFD. Line breaks are normalised (CR LF, CR and FF
    // become LF) and U+0000 and surrogates become U+FFFD before tokenizing.
    explicit CCssTokenizer(std::string_view text);

    // The next token; EOF again and again at the end.
    CssToken Next();

    // Every token up to and including EOF.
    std::vector<CssToken> TokenizeAll();

    // The preprocessed input as UTF-8; token offsets index into it.
    const std::string& Text() const { return m_utf8; }

    // Parse errors met so far (unterminated comments and strings, bad urls, bad escapes).
    int ErrorCount() const { return m_errors; }

private:
    char32_t Peek(size_t ahead = 0) const;
    char32_t Consume();
    void Reconsume();

    bool StartsValidEscape(size_t ahead = 0) const;
    bool StartsIdentSequence(size_t ahead = 0) const;
    bool StartsNumber(size_t ahead = 0) const;

    void ConsumeComments();
    CssToken ConsumeNumeric();
    CssToken ConsumeIdentLike();
    CssToken ConsumeString(char32_t ending);
    CssToken ConsumeUrl();
    void ConsumeBadUrlRemnants();
    char32_t ConsumeEscape();
    std::string ConsumeIdentSequence();
    double ConsumeNumber(bool& isInteger);

    void SetPosition(CssToken& token, size_t start) const;

    std::u32string m_input;
    std::vector<uint32_t> m_offsets; // UTF-8 byte offset of every code point, plus one past the end
    std::string m_utf8;
    std::vector<size_t> m_lineStarts; // code point index at which every line begins
    size_t m_pos = 0;
    int m_errors = 0;
};
