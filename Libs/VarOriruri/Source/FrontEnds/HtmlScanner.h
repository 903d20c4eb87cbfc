#pragma once
// The HTML scanner: turns the stored bytes of one page into the tokens of the
// HTML tag grammar. It is shallow: it knows the tags and attributes that
// carry links or page facts, attribute values, the document type text and the
// title text (character references decoded); everything else is consumed
// without a token. The scanning engine, HtmlFlexLexer, is flex's C++ scanner
// class under a name of its own, so the JavaScript scanner shares the binary.
#include "FrontEnds/JScriptLocation.hh"
#include "FrontEnds/TextArena.h"
#include "Platform/StringTypes.h"

#include <iosfwd>
#include <string>

// The generated scanner includes FlexLexer.h itself (and says so first).
#ifndef QUORV_HTML_FLEXLEXER_INCLUDED
#define QUORV_HTML_FLEXLEXER_INCLUDED
#undef yyFlexLexer
#define yyFlexLexer HtmlFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

class CHtmlPageSink;

class CHtmlScanner : public HtmlFlexLexer
{
public:
    // Over the page's bytes, echoing nowhere. The page (which may be null)
    // receives the character set of a UTF-8 byte-order mark and the XML flag.
    CHtmlScanner(std::istream& input, CHtmlPageSink* page);
    ~CHtmlScanner() override;

    // The next token code (0 at the end, and ever after). The value is a
    // zero-terminated text that stays valid as long as the scanner; the
    // location runs from where the token's text began to just after it.
    int yylex(const char** value, yy::location* location);
    using HtmlFlexLexer::yylex;

    // Given the script start-tag token, skips the script's body up to its
    // end tag; any other token changes nothing.
    void StartElementContent(int token);

    // The character set the scanned bytes are in, when it is not the page's
    // own (a UTF-16 page is scanned as its UTF-8 transcription).
    void SetTextCharset(const char* charset);
    // The character set of the scanned bytes: the one set above, else the
    // page's current one (empty when unknown).
    utfstring GetTextCharset() const;

    // True once the end of the input was returned.
    bool AtEnd() const { return m_ended; }

    // Fatal conditions of the scanning engine end the parse with a thrown
    // message text instead of ending the process.
    void LexerError(const char* message) override;
    void LexerOutput(const char* buffer, int size) override;

private:
    int Token(int code, const char** value, yy::location* location);
    int CaptureToken(int code, const char** value, yy::location* location);
    // The position moves over the matched text before the rule's action
    // runs (inline: it runs for every match).
    void Advance()
    {
        m_tokenLine = m_line;
        m_tokenColumn = m_column;
        const bool oneLineEnd = (yyleng == 1 && (yytext[0] == '\n' || yytext[0] == '\r')) ||
                                (yyleng == 2 && yytext[0] == '\r' && yytext[1] == '\n');
        if (oneLineEnd)
        {
            ++m_line;
            m_column = 1;
        }
        else
            m_column += static_cast<int>(yyleng);
    }
    void PushBackAll();
    void Append(const char* text, size_t length);
    void AppendBlankRun();
    void AppendTextRun(const char* text, size_t length);
    void AppendLineAndText();
    void OpenCapture(const char* text, size_t length);
    void CloseCapture(const char* text, size_t length);
    // Character references: a named reference and a numeric one.
    void AppendNamedReference(const char* text, size_t length);
    void AppendNumericReference(const char* text, size_t length);
    void AppendCodePoint(char32_t codePoint, const char* text, size_t length);
    void AppendInCharset(char32_t codePoint, const char* text, size_t length);
    void SetByteOrderMarkCharset();
    void SetXmlFlag();

    CHtmlPageSink* m_page;
    int m_tokenLine = 1;
    int m_tokenColumn = 1;
    int m_line = 1;
    int m_column = 1;
    int m_captureDepth = 0;
    // Where the last run of blanks in page text ended.
    int m_blankRunLine = 0;
    int m_blankRunColumn = 0;
    // The newest capture buffer (captures only ever add to the newest one);
    // a closed capture's text is copied into the arena as its token value.
    std::string m_capture;
    bool m_hasCapture = false;
    const char* m_closedValue = "";
    CTextArena m_values;
    bool m_ended = false;
    utfstring m_textCharset;
    bool m_hasTextCharset = false;
    // The encoding references are written in, for the character set it was
    // looked up for.
    utfstring m_encodingCharset;
    int m_encodingCode = -1;
};
