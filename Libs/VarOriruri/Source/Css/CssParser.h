#pragma once
// Parses tokens into the rules and declarations of the CSS syntax: at-rules, qualified rules, blocks and
// declarations, with the syntax's error recovery. Blocks are kept as ranges of token indexes, matched
// once over the whole stream without recursion, so that hostile nesting costs no stack; the caller that
// walks nested rule lists bounds its own depth.
#include "Css/CssToken.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A half-open range [first, last) of token indexes.
struct CssTokenRange
{
    uint32_t first = 0;
    uint32_t last = 0;
    bool Empty() const { return first >= last; }
};

// An at-rule ("@media screen { ... }") or a qualified rule ("p.note { ... }").
struct CssRawRule
{
    bool isAtRule = false;
    std::string name;      // at-rule name without "@", as written (escapes resolved)
    CssTokenRange prelude; // whitespace at both ends trimmed
    bool hasBlock = false;
    CssTokenRange block; // the tokens inside the braces
    uint32_t line = 1;
    uint32_t column = 1;
};

// One declaration ("color: red !important").
struct CssRawDeclaration
{
    std::string name;    // as written (escapes resolved)
    CssTokenRange value; // whitespace at both ends and "!important" trimmed
    bool important = false;
    uint32_t line = 1;
    uint32_t column = 1;
};

struct CssParseError
{
    uint32_t line;
    uint32_t column;
    std::string message;
};

class CCssParser
{
public:
    // Tokenizes the whole UTF-8 text at once.
    explicit CCssParser(std::string_view text);

    const std::vector<CssToken>& Tokens() const { return m_tokens; }
    const std::string& Text() const { return m_text; }
    // The source text of a token range, as written.
    std::string_view SourceText(CssTokenRange range) const;
    // Every token of the input except the final EOF.
    CssTokenRange All() const { return {0, static_cast<uint32_t>(m_tokens.size() - 1)}; }

    // A list of rules; at the top level of a style sheet "<!--" and "-->" are passed over.
    std::vector<CssRawRule> ParseRuleList(CssTokenRange range, bool topLevel);
    // The contents of a declaration block: declarations and the at-rules among them.
    void ParseDeclarationList(CssTokenRange range, std::vector<CssRawDeclaration>& declarations,
                              std::vector<CssRawRule>& atRules);

    // The index of the token that closes the block or function opened at `index`; the range's end
    // when the block is never closed.
    uint32_t MatchingClose(uint32_t index) const { return m_match[index]; }

    const std::vector<CssParseError>& Errors() const { return m_errors; }
    int ErrorCount() const { return m_errorCount; }
    void AddError(const CssToken& at, const char* message);

    // Errors past this many are counted but their texts not kept.
    static constexpr size_t kMaxErrorTexts = 200;

private:
    bool IsWhitespace(uint32_t i) const { return m_tokens[i].type == CssTokenType::Whitespace; }
    CssTokenRange Trim(CssTokenRange range) const;
    uint32_t SkipComponent(uint32_t i, uint32_t last) const;
    CssRawRule ConsumeAtRule(uint32_t& i, uint32_t last);
    bool ConsumeQualifiedRule(uint32_t& i, uint32_t last, CssRawRule& rule);
    void ConsumeDeclaration(CssTokenRange range, std::vector<CssRawDeclaration>& declarations);

    std::string m_text;
    std::vector<CssToken> m_tokens;
    std::vector<uint32_t> m_match;
    std::vector<CssParseError> m_errors;
    int m_errorCount = 0;
};
