#pragma once
// The scanner of HTML map templates: cuts a template into its marker
// comments, head tags, line breaks and single bytes. The scanning engine,
// TplFlexLexer, is flex's C++ scanner class under a name of its own, so
// other flex scanners can share the binary.
#include <iosfwd>

#ifndef QUORV_TPL_FLEXLEXER_INCLUDED
#define QUORV_TPL_FLEXLEXER_INCLUDED
#undef yyFlexLexer
#define yyFlexLexer TplFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

// Token values.
namespace TemplateToken
{
inline constexpr int End = 0; // end of the file, or a NUL byte
inline constexpr int Byte = 1;
inline constexpr int HeadTag = 2;
inline constexpr int Map = 3;
inline constexpr int Title = 4;
inline constexpr int LineBreak = 5;
inline constexpr int Version = 6;
inline constexpr int Meta = 7;
inline constexpr int Preamble = 8;
inline constexpr int Css = 9;
} // namespace TemplateToken

class CTemplateScanner : public TplFlexLexer
{
public:
    // Over the template, writing nowhere.
    explicit CTemplateScanner(std::istream& input);
    ~CTemplateScanner() override;

    // The next token value; the token's bytes are YYText(), YYLeng().
    int yylex() override;

    // Fatal conditions of the scanning engine (no memory, a failed read)
    // are thrown as their message text instead of ending the process.
    void LexerError(const char* message) override;
    void LexerOutput(const char* buffer, int size) override;
};
