/*
 * Turns CSS text into a flat token array, then cuts it into rules and declarations that refer back
 * to it by index range. The constructor tokenizes and records where each opener ends, and later
 * steps rely on that table: SkipComponent jumps a nested block in one step, so nested content
 * stays unparsed until a caller passes a rule's block range back in. The consume methods for rules
 * take the index by reference and leave it past what they used, which is how the list loops
 * advance. Malformed input is counted and skipped over.
 */
#include "Css/CssParser.h"

#include "Css/CssTokenizer.h"
#include "Foundation/Text/AsciiCase.h"

namespace
{

bool IsOpener(CssTokenType type)
{
    return type == CssTokenType::OpenCurly || type == CssTokenType::OpenSquare ||
           type == CssTokenType::OpenParen || type == CssTokenType::Function;
}

CssTokenType CloserOf(CssTokenType type)
{
    switch (type)
    {
    case CssTokenType::OpenCurly:
        return CssTokenType::CloseCurly;
    case CssTokenType::OpenSquare:
        return CssTokenType::CloseSquare;
    default:
        return CssTokenType::CloseParen;
    }
}

} // namespace

CCssParser::CCssParser(std::string_view text)
{
    CCssTokenizer tokenizer(text);
    m_tokens = tokenizer.TokenizeAll();
    m_text = tokenizer.Text();
    // The tokenizer's errors enter the count without texts, so ErrorCount() can exceed
    // Errors().size() even below the text limit.
    m_errorCount = tokenizer.ErrorCount();

    // Match every opener with its closer in one pass. Inside a block only the closer of that block
    // closes it; any other closer is an ordinary token there. A block left open runs to the end.
    const uint32_t end = static_cast<uint32_t>(m_tokens.size() - 1); // the EOF token
    m_match.assign(m_tokens.size(), end);
    // Openers still waiting for a closer, innermost last. In "a{(}b)}" the brace at 3 is passed
    // over because the parenthesis at 2 is on top; 5 then closes 2 and 6 closes 1.
    std::vector<uint32_t> open;
    for (uint32_t i = 0; i < end; ++i)
    {
        const CssTokenType type = m_tokens[i].type;
        if (IsOpener(type))
            open.push_back(i);
        else if (!open.empty() && type == CloserOf(m_tokens[open.back()].type))
        {
            m_match[open.back()] = i;
            open.pop_back();
        }
    }
}

std::string_view CCssParser::SourceText(CssTokenRange range) const
{
    // An empty range has no last token, and last - 1 would wrap at zero.
    if (range.Empty())
        return {};
    const uint32_t begin = m_tokens[range.first].begin;
    // Slicing by offsets keeps whatever stood between the tokens. The view points into m_text and
    // must not outlive the parser.
    const uint32_t end = m_tokens[range.last - 1].end;
    return std::string_view(m_text).substr(begin, end - begin);
}

void CCssParser::AddError(const CssToken& at, const char* message)
{
    ++m_errorCount;
    if (m_errors.size() < kMaxErrorTexts)
        m_errors.push_back({at.line, at.column, message});
}

CssTokenRange CCssParser::Trim(CssTokenRange range) const
{
    while (range.first < range.last && IsWhitespace(range.first))
        ++range.first;
    while (range.last > range.first && IsWhitespace(range.last - 1))
        --range.last;
    return range;
}

// The index after the component value that starts at i: a whole block or function, or one token.
// Consume a component value (https://www.w3.org/TR/css-syntax-3/#consume-component-value), skipping it.
uint32_t CCssParser::SkipComponent(uint32_t i, uint32_t last) const
{
    if (IsOpener(m_tokens[i].type))
    {
        // The closer may lie beyond the range, or be the EOF index when there is none, so the
        // result is held to last and a caller's loop cannot leave its range.
        const uint32_t close = m_match[i];
        return close >= last ? last : close + 1;
    }
    return i + 1;
}

// Consume a list of rules (https://www.w3.org/TR/css-syntax-3/#consume-list-of-rules); topLevel is the
// standard's top-level flag.
std::vector<CssRawRule> CCssParser::ParseRuleList(CssTokenRange range, bool topLevel)
{
    std::vector<CssRawRule> rules;
    uint32_t i = range.first;
    while (i < range.last)
    {
        const CssToken& token = m_tokens[i];
        if (token.type == CssTokenType::Whitespace)
            ++i;
        else if (token.type == CssTokenType::Cdo || token.type == CssTokenType::Cdc)
        {
            if (topLevel)
                ++i;
            else
            {
                // Inside a block these tokens have no special standing and start the prelude of a
                // qualified rule.
                CssRawRule rule;
                if (ConsumeQualifiedRule(i, range.last, rule))
                    rules.push_back(std::move(rule));
            }
        }
        else if (token.type == CssTokenType::AtKeyword)
            rules.push_back(ConsumeAtRule(i, range.last));
        else
        {
            CssRawRule rule;
            // A failed call has already moved i to the end of the range, so the loop then ends
            // with the rules gathered so far.
            if (ConsumeQualifiedRule(i, range.last, rule))
                rules.push_back(std::move(rule));
        }
    }
    return rules;
}

// Consume an at-rule (https://www.w3.org/TR/css-syntax-3/#consume-at-rule).
CssRawRule CCssParser::ConsumeAtRule(uint32_t& i, uint32_t last)
{
    CssRawRule rule;
    rule.isAtRule = true;
    rule.name = m_tokens[i].value;
    rule.line = m_tokens[i].line;
    rule.column = m_tokens[i].column;
    ++i;
    const uint32_t preludeStart = i;
    while (i < last)
    {
        const CssTokenType type = m_tokens[i].type;
        if (type == CssTokenType::Semicolon)
        {
            rule.prelude = Trim({preludeStart, i});
            ++i;
            return rule;
        }
        // The first brace outside other brackets starts the block. For "@media print{a{}}" the
        // prelude is {2, 3}, the block {4, 7} without its braces, and i ends at 8.
        if (type == CssTokenType::OpenCurly)
        {
            rule.prelude = Trim({preludeStart, i});
            rule.hasBlock = true;
            const uint32_t close = m_match[i];
            rule.block = {i + 1, close >= last ? last : close};
            if (close >= last)
                AddError(m_tokens[i], "unclosed block");
            i = close >= last ? last : close + 1;
            return rule;
        }
        i = SkipComponent(i, last);
    }
    // The rule is still returned, with hasBlock false, so an at-rule cut short is kept.
    AddError(m_tokens[last], "at-rule ended by the end of the input");
    rule.prelude = Trim({preludeStart, last});
    return rule;
}

// Consume a qualified rule (https://www.w3.org/TR/css-syntax-3/#consume-qualified-rule).
bool CCssParser::ConsumeQualifiedRule(uint32_t& i, uint32_t last, CssRawRule& rule)
{
    rule.line = m_tokens[i].line;
    rule.column = m_tokens[i].column;
    const uint32_t preludeStart = i;
    // A semicolon does not stop this loop: "x; p{}" gives one rule whose prelude is "x; p".
    while (i < last)
    {
        if (m_tokens[i].type == CssTokenType::OpenCurly)
        {
            rule.prelude = Trim({preludeStart, i});
            rule.hasBlock = true;
            const uint32_t close = m_match[i];
            rule.block = {i + 1, close >= last ? last : close};
            if (close >= last)
                AddError(m_tokens[i], "unclosed block");
            i = close >= last ? last : close + 1;
            return true;
        }
        i = SkipComponent(i, last);
    }
    AddError(m_tokens[preludeStart], "rule without a block");
    return false;
}

// Consume a list of declarations (https://www.w3.org/TR/css-syntax-3/#consume-list-of-declarations).
void CCssParser::ParseDeclarationList(CssTokenRange range, std::vector<CssRawDeclaration>& declarations,
                                      std::vector<CssRawRule>& atRules)
{
    uint32_t i = range.first;
    while (i < range.last)
    {
        const CssToken& token = m_tokens[i];
        if (token.type == CssTokenType::Whitespace || token.type == CssTokenType::Semicolon)
            ++i;
        else if (token.type == CssTokenType::AtKeyword)
            atRules.push_back(ConsumeAtRule(i, range.last));
        else if (token.type == CssTokenType::Ident)
        {
            const uint32_t start = i;
            // Skipping whole components hides semicolons inside brackets, so "a: f(1;2); b: 3"
            // splits into two declarations, not three pieces.
            while (i < range.last && m_tokens[i].type != CssTokenType::Semicolon)
                i = SkipComponent(i, range.last);
            ConsumeDeclaration({start, i}, declarations);
        }
        else
        {
            // Recovery gives up the text up to the next semicolon: in "*zoom: 1; color: red" the
            // second declaration survives.
            AddError(token, "declaration expected");
            while (i < range.last && m_tokens[i].type != CssTokenType::Semicolon)
                i = SkipComponent(i, range.last);
        }
    }
}

// Consume a declaration (https://www.w3.org/TR/css-syntax-3/#consume-declaration).
void CCssParser::ConsumeDeclaration(CssTokenRange range, std::vector<CssRawDeclaration>& declarations)
{
    CssRawDeclaration declaration;
    const CssToken& name = m_tokens[range.first];
    declaration.name = name.value;
    declaration.line = name.line;
    declaration.column = name.column;
    uint32_t i = range.first + 1;
    while (i < range.last && IsWhitespace(i))
        ++i;
    if (i >= range.last || m_tokens[i].type != CssTokenType::Colon)
    {
        AddError(name, "colon expected after the property name");
        return;
    }
    // Nothing after the colon is not an error here; the declaration is stored with an empty value.
    CssTokenRange value = Trim({i + 1, range.last});
    // A trailing "!" followed by "important" (in any case) marks the declaration important.
    if (value.last - value.first >= 2)
    {
        uint32_t last = value.last - 1;
        if (m_tokens[last].type == CssTokenType::Ident &&
            EqualsIgnoringAsciiCase(m_tokens[last].value, "important"))
        {
            // Whitespace may separate the two. For "red ! important", counted from the value's
            // start, last is 4, bang stops at 3, the mark is at 2, and the value shrinks to {0,
            // 1}.
            uint32_t bang = last;
            while (bang > value.first && IsWhitespace(bang - 1))
                --bang;
            if (bang > value.first && m_tokens[bang - 1].IsDelim('!'))
            {
                declaration.important = true;
                value = Trim({value.first, bang - 1});
            }
        }
    }
    declaration.value = value;
    declarations.push_back(std::move(declaration));
}
