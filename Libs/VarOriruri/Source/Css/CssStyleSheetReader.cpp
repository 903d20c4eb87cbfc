/*
 * Turns the raw bytes of a style sheet into rule objects. The bytes are first given an encoding
 * and converted to UTF-8; a parser then splits the text into raw rules, and a builder that lives
 * for one read turns these into style, at-rule and keyframe objects. Every rule that is kept lands
 * in the sheet's flat list, nested ones also in their parent, and style rules are filed in the
 * indexes as well. Syntax errors collect in the parser while the builder runs, so they are copied
 * into the sheet's data only after building has finished.
 */
#include "Css/CssStyleSheetReader.h"

#include "Css/CssParser.h"
#include "Css/CssRule.h"
#include "Css/CssSelectorParser.h"
#include "Css/CssStyleSheet.h"
#include "Css/CssVocabulary.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"

#include <fstream>
#include <iterator>
#include <unordered_set>

namespace
{

using CssStyleSheet = CCssEngine::CssStyleSheet;
using CssRule = CCssEngine::CssRule;
using CssAtRule = CCssEngine::CssAtRule;
using CssStyleRule = CCssEngine::CssStyleRule;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The canonical label of an encoding label, or "" when the label names no encoding.
utfstring CanonicalLabel(std::string_view label)
{
    if (label.empty())
        return {};
    // The lookup takes a C string, and a view into the sheet's bytes has no terminating null, so
    // the label is copied while it is lower-cased.
    const std::string terminated = ToLowerAscii(label);
    const int code = LookupEncodingLabel(terminated.c_str(), nullptr);
    switch (code)
    {
    // An empty result lets DetermineEncoding move on to its next source instead of settling on a
    // label that cannot be decoded.
    case kEncodingNone:
    case kEncodingReplacement:
        return {};
    case kEncodingUtf8:
    case kEncodingUtf16BE:
    case kEncodingUtf16LE:
        return EncodingNameOf(code);
    default:
        return terminated;
    }
}

// At-rules whose block holds rules rather than declarations.
bool HoldsRules(const CssAtRule& rule)
{
    // The names are stored with their "@" and in lower case, the form BuildAtRule gives
    // `rule.name`; "@MEDIA" in a sheet therefore matches too.
    static const std::unordered_set<std::string_view> kNames = {
        "@media",     "@supports", "@document",       "@layer",
        "@container", "@scope",    "@starting-style", "@-moz-document"};
    return kNames.count(rule.name) != 0;
}

bool HoldsKeyframes(const CssAtRule& rule)
{
    // The name test catches vendor-prefixed forms such as "@-webkit-keyframes", whatever kind the
    // rule was given.
    return rule.kind == 7 || rule.kind == 8 ||
           (StartsWith(rule.name, "@-") && EndsWith(rule.name, "keyframes"));
}

// Builds the rules of one sheet from one parser. It holds references to the parser, the sheet and
// the data, so all three must outlive it.
class CBuilder
{
public:
    CBuilder(CCssParser& parser, CssStyleSheet& sheet, CssSheetData& data)
        : m_parser(parser), m_sheet(sheet), m_data(data), m_selectors(parser)
    {
    }

    // Recurses through BuildAtRule for blocks that hold rules themselves. `parent` is the
    // enclosing at-rule, null at the top level, and `depth` counts the enclosing at-rules, which
    // bounds the recursion.
    void BuildRuleList(CssTokenRange range, bool topLevel, CssAtRule* parent, int depth)
    {
        for (CssRawRule& raw : m_parser.ParseRuleList(range, topLevel))
        {
            if (raw.isAtRule)
                BuildAtRule(raw, topLevel, parent, depth);
            else
                BuildStyleRule(raw, parent);
        }
    }

private:
    void Attach(std::shared_ptr<CssRule> rule, CssAtRule* parent)
    {
        // A nested rule is owned twice, by its parent and by the sheet's list. The list is what
        // the statistics walk, so a rule missing from it would go uncounted.
        if (parent)
            parent->childRules.push_back(rule);
        m_sheet.rules.push_back(std::move(rule));
    }

    void Error(uint32_t line, uint32_t column, const char* message)
    {
        // The parser reports errors at a token, so one is made up that carries nothing but the
        // position.
        CssToken at;
        at.line = line;
        at.column = column;
        m_parser.AddError(at, message);
    }

    // Names and values are taken from the source text of the block. At-rules found among the
    // declarations are handed over through `atRules`, or dropped when the caller passes none, as
    // style rules and keyframes do.
    std::vector<CssDeclaration> BuildDeclarations(CssTokenRange block,
                                                  std::vector<CssRawRule>* atRules = nullptr)
    {
        std::vector<CssRawDeclaration> raw;
        std::vector<CssRawRule> nested;
        m_parser.ParseDeclarationList(block, raw, nested);
        std::vector<CssDeclaration> declarations;
        declarations.reserve(raw.size());
        for (CssRawDeclaration& d : raw)
        {
            CssDeclaration declaration;
            // Custom properties are case-sensitive, so "--Main" keeps its spelling while "COLOR"
            // becomes "color".
            declaration.name = StartsWith(d.name, "--") ? d.name : ToLowerAscii(d.name);
            declaration.value = utfstring(m_parser.SourceText(d.value));
            declaration.important = d.important;
            declaration.line = d.line;
            declaration.column = d.column;
            declarations.push_back(std::move(declaration));
        }
        if (atRules)
            *atRules = std::move(nested);
        return declarations;
    }

    void BuildStyleRule(const CssRawRule& raw, CssAtRule* parent)
    {
        auto rule = std::make_shared<CssStyleRule>();
        rule->line = raw.line;
        rule->column = raw.column;
        const char* error = nullptr;
        // One bad selector drops the whole rule before anything is filed or attached. It also
        // leaves m_sawRule alone, so an @import after a dropped rule is still accepted.
        if (!m_selectors.Parse(raw.prelude, rule->selectors, error))
        {
            Error(raw.line, raw.column, error);
            return;
        }
        rule->declarations = BuildDeclarations(raw.block);
        rule->condition = parent;
        m_sawRule = true;
        // The index keeps a plain pointer to the rule. Moving the shared pointer into the sheet's
        // list afterwards does not move the rule itself, so that pointer stays valid.
        Index(*rule);
        Attach(std::move(rule), parent);
    }

    void BuildAtRule(const CssRawRule& raw, bool topLevel, CssAtRule* parent, int depth)
    {
        const utfstring name = "@" + ToLowerAscii(raw.name);
        // A name missing from the vocabulary still yields a rule, of the unknown kind, with its
        // prelude and block kept.
        const std::optional<int32_t> known = FindCssAtRule(name);
        auto rule = std::make_shared<CssAtRule>(known ? *known : CssRule::kUnknownAtRule);
        rule->name = name;
        rule->prelude = utfstring(m_parser.SourceText(raw.prelude));
        rule->hasBlock = raw.hasBlock;
        rule->line = raw.line;
        rule->column = raw.column;
        rule->condition = parent;

        if (name == "@charset")
        {
            // Only the very first bytes of a sheet, written exactly so, declare its character set.
            const bool atStart = raw.line == 1 && raw.column == 1 &&
                                 CssCharsetRuleSet.count(m_parser.Text().substr(0, 9)) != 0;
            if (!atStart || !topLevel)
                Error(raw.line, raw.column, "@charset is allowed only at the very start of a style sheet");
        }
        else if (name == "@import")
        {
            // A misplaced @import is reported and its address is not recorded, yet the rule itself
            // is still attached below. @charset and @import do not set m_sawRule, so several
            // imports may follow one another.
            if (!topLevel || m_sawRule)
                Error(raw.line, raw.column, "@import is allowed only before all other rules");
            else if (!raw.prelude.Empty())
            {
                const CssToken& first = m_parser.Tokens()[raw.prelude.first];
                // The tokenizer delivers url(a.css) as one Url token, but url("a.css") as a
                // Function token, perhaps whitespace, then a String. Both forms and a bare string
                // end up as the same address.
                if (first.type == CssTokenType::Url || first.type == CssTokenType::String)
                    m_data.imports.push_back(first.value);
                else if (first.type == CssTokenType::Function && ToLowerAscii(first.value) == "url" &&
                         raw.prelude.first + 1 < raw.prelude.last)
                {
                    uint32_t k = raw.prelude.first + 1;
                    while (k < raw.prelude.last && m_parser.Tokens()[k].type == CssTokenType::Whitespace)
                        ++k;
                    if (k < raw.prelude.last && m_parser.Tokens()[k].type == CssTokenType::String)
                        m_data.imports.push_back(m_parser.Tokens()[k].value);
                }
            }
        }
        else if (name != "@namespace" && name != "@layer")
            m_sawRule = true;

        // The plain pointer is taken before the shared one is moved away. Attaching comes before
        // the block is built, so a parent precedes its children in the sheet's list.
        CssAtRule* self = rule.get();
        Attach(std::move(rule), parent);
        if (!raw.hasBlock)
            return;
        if (HoldsRules(*self) || HoldsKeyframes(*self))
        {
            // Top-level rules have depth 0, so a rule at depth 32 is kept while its block is
            // dropped with one error.
            if (depth >= CCssStyleSheetReader::kMaxNesting)
            {
                Error(raw.line, raw.column, "rules nested too deeply");
                return;
            }
            if (HoldsKeyframes(*self))
                BuildKeyframes(raw.block, *self);
            else
                BuildRuleList(raw.block, false, self, depth + 1);
        }
        else
        {
            std::vector<CssRawRule> nested;
            self->declarations = BuildDeclarations(raw.block, &nested);
            // At-rules inside a declaration block (@top-left in @page) keep their declarations.
            for (const CssRawRule& inner : nested)
            {
                if (depth >= CCssStyleSheetReader::kMaxNesting)
                {
                    Error(inner.line, inner.column, "rules nested too deeply");
                    break;
                }
                BuildAtRule(inner, false, self, depth + 1);
            }
        }
    }

    void BuildKeyframes(CssTokenRange block, CssAtRule& parent)
    {
        // The prelude of a keyframe, such as "from" or "50%", is no selector. It is kept as text
        // and the frame is not indexed.
        for (const CssRawRule& raw : m_parser.ParseRuleList(block, false))
        {
            if (raw.isAtRule)
            {
                Error(raw.line, raw.column, "at-rule inside @keyframes");
                continue;
            }
            auto frame = std::make_shared<CCssEngine::CssKeyframeRule>();
            frame->line = raw.line;
            frame->column = raw.column;
            frame->keyText = utfstring(m_parser.SourceText(raw.prelude));
            frame->declarations = BuildDeclarations(raw.block);
            Attach(std::move(frame), &parent);
        }
    }

    // Files a style rule under the id, class or element name of each selector's last compound;
    // a rule goes at most once under each key, and once into the other rules.
    void Index(CssStyleRule& rule)
    {
        bool inOther = false;
        for (const auto& selector : rule.selectors)
        {
            const auto& parts = selector->compounds.back().parts;
            CssStyleSheet::RuleIndex* index = nullptr;
            const CCssEngine::CssSimpleSelector* key = nullptr;
            // The kinds are tried in this order, so "div.note#top" is filed under "top" in the
            // ids, "ul div.note" under "note" in the classes and "ul div" under "div" in the
            // elements. A selector whose last compound has none of these goes to the other rules.
            for (auto kind :
                 {CCssEngine::CssSimpleSelector::Kind::Id, CCssEngine::CssSimpleSelector::Kind::Class,
                  CCssEngine::CssSimpleSelector::Kind::Type})
            {
                for (const auto& part : parts)
                    if (part->kind == kind)
                    {
                        key = part.get();
                        break;
                    }
                if (key)
                {
                    index = kind == CCssEngine::CssSimpleSelector::Kind::Id      ? &m_sheet.ids
                            : kind == CCssEngine::CssSimpleSelector::Kind::Class ? &m_sheet.classes
                                                                                 : &m_sheet.elements;
                    break;
                }
            }
            if (!index)
            {
                if (!inOther)
                    m_sheet.otherRules.push_back(&rule);
                inOther = true;
                continue;
            }
            std::vector<CssRule*>& list = (*index)[key->name];
            // Rules are indexed one at a time, so an earlier entry for this rule can only be the
            // last in the list. For "p.x, li.x" the second selector finds the rule there already
            // and adds nothing.
            if (list.empty() || list.back() != &rule)
                list.push_back(&rule);
        }
    }

    CCssParser& m_parser;
    CssStyleSheet& m_sheet;
    CssSheetData& m_data;
    CCssSelectorParser m_selectors;
    // Covers the whole sheet, nested rules included, and decides whether an @import still comes
    // early enough.
    bool m_sawRule = false;
};

} // namespace

utfstring CCssStyleSheetReader::DetermineEncoding(std::string_view bytes, std::string_view protocolCharset,
                                                  std::string_view environmentCharset)
{
    // A byte-order mark is tested first and so overrides even the protocol's charset.
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return "utf-8";
    if (StartsWith(bytes, "\xFE\xFF"))
        return "utf-16be";
    if (StartsWith(bytes, "\xFF\xFE"))
        return "utf-16le";
    // A label that is not recognised counts as absent, so the search goes on with the next source.
    if (utfstring label = CanonicalLabel(protocolCharset); !label.empty())
        return label;
    // "@charset " then a double-quoted label and '";', all within the first 1024 bytes.
    if (bytes.size() > 10 && CssCharsetPrefixSet.count(bytes.substr(0, 9)) && bytes[9] == '"')
    {
        // The prefix fills bytes 0 to 8 and the quote is byte 9, so the label starts at byte 10.
        // The closing quote and semicolon must lie within the first 1024 bytes, and substr
        // shortens the range for smaller sheets.
        const std::string_view head = bytes.substr(10, 1024 - 10);
        const size_t end = head.find("\";");
        if (end != std::string_view::npos && head.substr(0, end).find('"') == std::string_view::npos)
        {
            utfstring label = CanonicalLabel(head.substr(0, end));
            // The rule was just read as single-byte characters, so the bytes cannot really be
            // UTF-16.
            if (label == "utf-16be" || label == "utf-16le")
                return "utf-8";
            if (!label.empty())
                return label;
        }
    }
    if (utfstring label = CanonicalLabel(environmentCharset); !label.empty())
        return label;
    return "utf-8";
}

void CCssStyleSheetReader::Read(std::string_view bytes, CssStyleSheet& sheet,
                                std::string_view protocolCharset, std::string_view environmentCharset)
{
    const utfstring encoding = DetermineEncoding(bytes, protocolCharset, environmentCharset);
    utfstring text;
    if (encoding == "utf-8")
        text = StartsWith(bytes, "\xEF\xBB\xBF") ? bytes.substr(3)
                                                 : bytes; // the tokenizer repairs bad sequences
    else
    {
        std::string_view body = bytes;
        // The mark is removed only when it fits the chosen byte order, since otherwise those two
        // bytes are not its mark.
        if ((encoding == "utf-16be" && StartsWith(body, "\xFE\xFF")) ||
            (encoding == "utf-16le" && StartsWith(body, "\xFF\xFE")))
            body.remove_prefix(2);
        text = CodePageToUtf8(LookupEncodingLabel(encoding.c_str(), nullptr), body);
    }

    // A fresh object, because copies of the sheet may still share the old one and must keep their
    // own encoding and errors.
    auto data = std::make_shared<CssSheetData>();
    data->encoding = encoding;
    sheet.Clear();
    CCssParser parser(text);
    CBuilder builder(parser, sheet, *data);
    builder.BuildRuleList(parser.All(), true, nullptr, 0);
    data->errors = parser.Errors();
    data->errorCount = parser.ErrorCount();
    // Moved last, since the builder writes through a reference to this object.
    sheet.sheetData = std::move(data);
}

bool CCssStyleSheetReader::ReadFile(const std::string& path, CssStyleSheet& sheet)
{
    // Binary mode hands the bytes over unchanged, so a byte-order mark and the line ends reach the
    // reader as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // A file has no protocol or referring document, which leaves the byte-order mark, the @charset
    // rule and UTF-8 as sources.
    Read(bytes, sheet);
    return true;
}
