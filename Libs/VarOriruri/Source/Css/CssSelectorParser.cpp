/*
 * Parses the prelude of a style rule into selectors and computes their specificity on the way.
 * Parse cuts the token range at commas, ParseSelector cuts each piece at combinators, and
 * ParseCompound reads the simple selectors that stand together without whitespace. All three work
 * on indexes into the token array of the shared CCssParser and use its bracket table to step over
 * arguments. The first failure sets the error text and passes up as false, and one bad selector
 * discards the whole list.
 */
#include "Css/CssSelectorParser.h"

#include "Css/CssSelector.h"
#include "Css/CssVocabulary.h"
#include "Foundation/Text/AsciiCase.h"

namespace
{

using Simple = CCssEngine::CssSimpleSelector;

// One integer holds three counters, so a plain comparison ranks ids before classes and classes
// before types. "#a .b p" gives 4294967296 + 65536 + 1 = 4295032833.
constexpr uint64_t kIdWeight = uint64_t{1} << 32;
constexpr uint64_t kClassWeight = uint64_t{1} << 16;
constexpr uint64_t kTypeWeight = 1;

} // namespace

bool CCssSelectorParser::Parse(CssTokenRange prelude,
                               std::vector<std::unique_ptr<CCssEngine::CssSelector>>& selectors,
                               const char*& error) const
{
    const auto& tokens = m_parser.Tokens();
    selectors.clear();
    uint32_t start = prelude.first;
    uint32_t i = prelude.first;
    for (;;)
    {
        // The end of the range is handled like a comma so that the last piece takes the same path.
        // An empty prelude or a trailing comma, as in "a,", therefore yields an empty piece, which
        // ParseSelector rejects.
        if (i >= prelude.last || tokens[i].type == CssTokenType::Comma)
        {
            auto selector = std::make_unique<CCssEngine::CssSelector>();
            if (!ParseSelector({start, i}, *selector, error))
            {
                selectors.clear();
                return false;
            }
            selectors.push_back(std::move(selector));
            if (i >= prelude.last)
                return true;
            start = ++i;
            continue;
        }
        const CssTokenType type = tokens[i].type;
        // Commas inside brackets belong to the argument: ":is(a, b), p" is two selectors, not
        // three. An opener closed outside the prelude carries i to its end.
        if (type == CssTokenType::OpenParen || type == CssTokenType::OpenSquare ||
            type == CssTokenType::Function || type == CssTokenType::OpenCurly)
        {
            const uint32_t close = m_parser.MatchingClose(i);
            i = close >= prelude.last ? prelude.last : close + 1;
        }
        else
            ++i;
    }
}

bool CCssSelectorParser::ParseSelector(CssTokenRange range, CCssEngine::CssSelector& selector,
                                       const char*& error) const
{
    const auto& tokens = m_parser.Tokens();
    uint32_t i = range.first;
    uint32_t last = range.last;
    while (i < last && tokens[i].type == CssTokenType::Whitespace)
        ++i;
    while (last > i && tokens[last - 1].type == CssTokenType::Whitespace)
        --last;
    if (i >= last)
    {
        error = "empty selector";
        return false;
    }
    for (;;)
    {
        CCssEngine::CssCompoundSelector compound;
        // The selector's specificity is passed by reference, so the weights of its compounds add
        // up across the loop.
        if (!ParseCompound(i, last, compound, selector.specificity, error))
            return false;
        selector.compounds.push_back(std::move(compound));
        if (i >= last)
            return true;
        bool sawWhitespace = false;
        while (i < last && tokens[i].type == CssTokenType::Whitespace)
        {
            sawWhitespace = true;
            ++i;
        }
        // Descendant stands for "no explicit combinator yet". Other delimiters, such as the dot in
        // "a .b", leave it unchanged and stay unread, since they may begin the next compound.
        int32_t combinator = CCssEngine::CssCompoundSelector::Descendant;
        if (i < last && tokens[i].type == CssTokenType::Delim)
        {
            if (tokens[i].IsDelim('>'))
                combinator = CCssEngine::CssCompoundSelector::Child;
            else if (tokens[i].IsDelim('+'))
                combinator = CCssEngine::CssCompoundSelector::NextSibling;
            else if (tokens[i].IsDelim('~'))
                combinator = CCssEngine::CssCompoundSelector::SubsequentSibling;
            if (combinator != CCssEngine::CssCompoundSelector::Descendant)
            {
                ++i;
                while (i < last && tokens[i].type == CssTokenType::Whitespace)
                    ++i;
            }
        }
        // Two compounds need whitespace or a combinator between them. "a/b" fails here, while "a /
        // b" gets past and fails in the next ParseCompound call with "selector expected".
        if (combinator == CCssEngine::CssCompoundSelector::Descendant && !sawWhitespace)
        {
            error = "unexpected text in selector";
            return false;
        }
        // Trailing whitespace was cut off above, so this is reached after an explicit combinator,
        // as in "a >".
        if (i >= last)
        {
            error = "selector ends with a combinator";
            return false;
        }
        // The combinator belongs to the compound on its left, which is already stored; the next
        // one is appended on the following pass.
        selector.compounds.back().combinator = combinator;
    }
}

bool CCssSelectorParser::ParseCompound(uint32_t& i, uint32_t last, CCssEngine::CssCompoundSelector& compound,
                                       uint64_t& specificity, const char*& error) const
{
    const auto& tokens = m_parser.Tokens();
    // Stores a part with the source text of tokens [first, end). The returned pointer is owned by
    // the compound and stays valid when parts grows, because the vector holds shared pointers.
    auto add = [&](Simple::Kind kind, utfstring name, uint32_t first, uint32_t end)
    {
        compound.parts.push_back(
            std::make_shared<Simple>(kind, std::move(name), utfstring(m_parser.SourceText({first, end}))));
        return compound.parts.back().get();
    };

    // An optional type or universal selector, with an optional namespace prefix ("svg|rect", "*|*", "|p").
    {
        // Looks ahead with j so that i moves once a name is confirmed. The prefixed forms are
        // tried first; otherwise "svg|rect" would stop after "svg" and leave the bar as unexpected
        // text. The prefix is kept in the part's text, while its name is just "rect".
        uint32_t j = i;
        auto isName = [&](uint32_t k)
        { return k < last && (tokens[k].type == CssTokenType::Ident || tokens[k].IsDelim('*')); };
        bool haveType = false;
        if (isName(j) && j + 1 < last && tokens[j + 1].IsDelim('|') && isName(j + 2))
            j += 2, haveType = true;
        else if (j < last && tokens[j].IsDelim('|') && isName(j + 1))
            j += 1, haveType = true;
        else if (isName(j))
            haveType = true;
        if (haveType)
        {
            const bool universal = tokens[j].IsDelim('*');
            add(universal ? Simple::Kind::Universal : Simple::Kind::Type,
                universal ? "*" : ToLowerAscii(tokens[j].value), i, j + 1);
            if (!universal)
                specificity += kTypeWeight;
            i = j + 1;
        }
    }

    while (i < last)
    {
        const CssToken& token = tokens[i];
        if (token.type == CssTokenType::Hash)
        {
            // A hash that is not a valid identifier, such as "#1a", is a legal token but not an id
            // selector.
            if (!token.isIdentHash)
            {
                error = "an id selector must be a name";
                return false;
            }
            add(Simple::Kind::Id, token.value, i, i + 1);
            specificity += kIdWeight;
            ++i;
        }
        else if (token.IsDelim('.'))
        {
            // The name must be the very next token, so ". note" with a space is rejected.
            if (i + 1 >= last || tokens[i + 1].type != CssTokenType::Ident)
            {
                error = "a class name must follow '.'";
                return false;
            }
            add(Simple::Kind::Class, tokens[i + 1].value, i, i + 2);
            specificity += kClassWeight;
            i += 2;
        }
        else if (token.type == CssTokenType::OpenSquare)
        {
            const uint32_t close = m_parser.MatchingClose(i);
            if (close >= last)
            {
                error = "unclosed attribute selector";
                return false;
            }
            // Finds the attribute name behind an optional prefix. A bar followed by '=' is the
            // operator, not a prefix: in "[lang|=en]" k stays on "lang", in "[svg|href]" it moves
            // two tokens to "href". The operator and value are carried in the part's text alone.
            uint32_t k = i + 1;
            while (k < close && tokens[k].type == CssTokenType::Whitespace)
                ++k;
            if (k < close && (tokens[k].IsDelim('*') || tokens[k].IsDelim('|')) && k + 1 < close)
                k += tokens[k].IsDelim('|') ? 1 : 2; // a namespace prefix
            else if (k + 1 < close && tokens[k].type == CssTokenType::Ident && tokens[k + 1].IsDelim('|') &&
                     !(k + 2 < close && tokens[k + 2].IsDelim('=')))
                k += 2;
            if (k >= close || tokens[k].type != CssTokenType::Ident)
            {
                error = "an attribute selector must name an attribute";
                return false;
            }
            add(Simple::Kind::Attribute, ToLowerAscii(tokens[k].value), i, close + 1);
            specificity += kClassWeight;
            i = close + 1;
        }
        else if (token.type == CssTokenType::Colon)
        {
            const bool element = i + 1 < last && tokens[i + 1].type == CssTokenType::Colon;
            const uint32_t nameAt = i + (element ? 2 : 1);
            if (nameAt >= last ||
                (tokens[nameAt].type != CssTokenType::Ident && tokens[nameAt].type != CssTokenType::Function))
            {
                error = "a name must follow ':'";
                return false;
            }
            const bool function = tokens[nameAt].type == CssTokenType::Function;
            // The colons and the opening parenthesis are part of the lookup key, so
            // ":Nth-Child(2n)" is looked up as ":nth-child(", a different key from ":nth-child".
            utfstring key =
                (element ? "::" : ":") + ToLowerAscii(tokens[nameAt].value) + (function ? "(" : "");
            uint32_t end = nameAt + 1;
            if (function)
            {
                const uint32_t close = m_parser.MatchingClose(nameAt);
                if (close >= last)
                {
                    error = "unclosed pseudo-class argument";
                    return false;
                }
                end = close + 1;
            }
            // An unknown name is not an error: the part is still added, with level and number left
            // at 0.
            const CssPseudoClassInfo* info = FindCssEntry(CssPseudoClassTable, key);
            // The four pseudo-elements of CSS 1 and 2 may be written with one colon.
            const bool isElement = element || (info && info->number >= 73 && info->number <= 80);
            Simple* simple =
                add(isElement ? Simple::Kind::PseudoElement : Simple::Kind::PseudoClass, key, i, end);
            if (info)
            {
                simple->level = info->level;
                simple->pseudoNumber = info->number;
            }
            // A pseudo-element weighs as much as a type and a pseudo-class as much as a class,
            // except ":where(", which adds nothing.
            if (isElement)
            {
                specificity += kTypeWeight;
            }
            else if (key != ":where(")
                specificity += kClassWeight;
            i = end;
        }
        else
            break;
    }
    // Nothing was recognised at i, as at the second '>' of "a > > b". Failing here also keeps
    // empty compounds out of the selector.
    if (compound.parts.empty())
    {
        error = "selector expected";
        return false;
    }
    return true;
}
