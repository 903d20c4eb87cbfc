#pragma once
// The JavaScript scanner: turns one script into the tokens of the JavaScript
// grammar and passes the script's comments and line ends to the grammar's
// driver. The scanning engine, JScriptFlexLexer, is flex's C++ scanner class
// under a name of its own, so other flex scanners can share the binary.
#include "FrontEnds/JScriptLocation.hh"
#include "FrontEnds/TextArena.h"

#include <iosfwd>
#include <string>

// The generated scanner includes FlexLexer.h itself (and says so first).
#ifndef QUORV_JSCRIPT_FLEXLEXER_INCLUDED
#define QUORV_JSCRIPT_FLEXLEXER_INCLUDED
#undef yyFlexLexer
#define yyFlexLexer JScriptFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

class CJScriptParserDriver;

class CJScriptScanner : public JScriptFlexLexer
{
public:
    // Over the script's text, echoing nowhere, in page text until told to
    // start in code; comments and line ends go to the driver.
    CJScriptScanner(std::istream& input, CJScriptParserDriver* driver);
    ~CJScriptScanner() override;

    // The next token code (0 at the end, and ever after); the value is a
    // zero-terminated text that lives as long as the scanner.
    int yylex(const char** value, yy::location* location);
    using JScriptFlexLexer::yylex;

    // The input is script from its first character.
    void StartInCode();
    // Where the script begins in its page; lines move on from here, the
    // columns stay.
    void SetLocation(int line, int column);
    const yy::location& GetLocation() const { return m_location; }
    // True once the end of the input was returned.
    bool AtEnd() const { return m_ended; }

    // Fatal conditions of the scanning engine end the parse with a thrown
    // message text instead of ending the process.
    void LexerError(const char* message) override;
    void LexerOutput(const char* buffer, int size) override;

private:
    int Token(int code, const char** value, yy::location* location);
    int ReadString(char quote, const char** value, yy::location* location);
    int ReadRegex(const char** value, yy::location* location);
    int ReadLiteralByte();
    const char* KeepText(std::string_view text);
    void NextLine();
    // Hands the line comment read so far to the driver.
    void EndLineComment();
    void CountLiteralLineEnd(int c, int& previous);

    yy::location m_location;
    CJScriptParserDriver* m_driver;
    // Token values, comments and literals; stable until the scanner goes.
    CTextArena m_texts;
    int m_lastToken = 0;
    bool m_ended = false;
    std::string m_comment;
};
