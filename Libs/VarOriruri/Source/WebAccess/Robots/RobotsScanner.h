#pragma once
// The robots.txt scanner: cuts a robots.txt file into field names and
// values for the robots.txt grammar. It recognises the program's own agent
// names and "*" as whole user-agent values, and it ends the token stream at
// the first "<" where a field name could start, so an HTML page yields no
// fields. The scanning engine, RepFlexLexer, is flex's C++ scanner class
// under a name of its own, so other flex scanners can share the binary.
#include "WebAccess/Robots/RobotsLocation.h"

#include <deque>
#include <iosfwd>
#include <string>

// The generated scanner includes FlexLexer.h itself (and says so first).
#ifndef QUORV_REP_FLEXLEXER_INCLUDED
#define QUORV_REP_FLEXLEXER_INCLUDED
#undef yyFlexLexer
#define yyFlexLexer RepFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

class CRepScanner : public RepFlexLexer
{
public:
    // Over the robots.txt text, writing nowhere.
    explicit CRepScanner(std::istream& input);
    ~CRepScanner() override;

    // The next token number (0 at the end of the input, and ever after). The
    // value is a zero-terminated copy of the token's text that lives as long
    // as the scanner; the location holds the line on which the token begins.
    int yylex(const char** value, CRepLocation* location);
    using RepFlexLexer::yylex;

    // Fatal conditions of the scanning engine end the parse with a thrown
    // message text instead of ending the process.
    void LexerError(const char* message) override;
    void LexerOutput(const char* buffer, int size) override;

    // How many token texts the scanner keeps.
    size_t GetTextCount() const { return m_texts.size(); }

private:
    int Token(int code, const char** value, CRepLocation* location);
    int End(const char** value, CRepLocation* location);
    // Moves the position over the text just matched.
    void Advance();

    std::deque<std::string> m_texts;
    CRepPosition m_tokenBegin;
    CRepPosition m_position;
    bool m_ended = false;
    // The last byte passed over was a carriage return.
    bool m_afterCarriageReturn = false;
};
