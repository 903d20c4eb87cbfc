/*
 * Works out which CSS values win on an element of a libxml2 tree, and from them its font size and
 * whether it is hidden. The constructor reads the style elements once and numbers their rules
 * after those of the default sheet; CascadedValue then gathers candidate rules, matches their
 * selectors and keeps the winner, and FontSize and IsHidden carry results from parent to child.
 * Results are cached by node pointer, so the tree must stay alive and unchanged while the object
 * is in use. Selector matching draws on one step budget, m_steps, shared by all queries.
 */
#include "Checking/PageStyles.h"

#include "Checking/AttributeValues.h"
#include "Checking/XmlTreeWalk.h"
#include "Css/CssParser.h"
#include "Css/CssSelector.h"
#include "Css/CssStyleSheet.h"
#include "Css/CssStyleSheetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

using CssStyleSheet = CCssEngine::CssStyleSheet;
using CssStyleRule = CCssEngine::CssStyleRule;
using CssSimpleSelector = CCssEngine::CssSimpleSelector;
using CssCompoundSelector = CCssEngine::CssCompoundSelector;

namespace
{

// Where a declaration comes from, weakest first.
enum Origin : int
{
    // The numbers are compared as part of Cascade's Rank, so a higher one wins among declarations
    // of equal importance.
    kDefaultSheet = 0,
    kPageSheet = 1,
    kStyleAttribute = 2,
};

// How far off the top or left edge an absolutely placed element must sit to
// be taken for one moved out of sight (the usual "-9999px" and "-999em").
constexpr double kOffScreen = -500;

bool IsElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

xmlNodePtr ParentElement(xmlNodePtr node)
{
    // The root element's parent is the document node, not an element, so upward walks end there
    // with null.
    return node && IsElement(node->parent) ? node->parent : nullptr;
}

std::string_view NameOf(xmlNodePtr element)
{
    // The view points into the node's own name and is valid only as long as the node.
    return reinterpret_cast<const char*>(element->name);
}

utfstring Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return utfstring(text);
}

// The declarations of a declaration list, names and values lower case.
std::vector<CssDeclaration> ParseDeclarations(std::string_view text)
{
    CCssParser parser(text);
    std::vector<CssRawDeclaration> raw;
    std::vector<CssRawRule> atRules;
    parser.ParseDeclarationList(parser.All(), raw, atRules);
    std::vector<CssDeclaration> declarations;
    declarations.reserve(raw.size());
    for (const CssRawDeclaration& d : raw)
    {
        CssDeclaration declaration;
        declaration.name = d.name;
        LowerAscii(declaration.name);
        // The value keeps its case and outer spaces here; Cascade trims and lowers the one that
        // wins.
        declaration.value = utfstring(parser.SourceText(d.value));
        declaration.important = d.important;
        declarations.push_back(std::move(declaration));
    }
    return declarations;
}

// The font size a keyword or value gives, from the parent's; the parent's
// for values this reading does not know.
double ResolveFontSize(const utfstring& value, double parent)
{
    static const std::unordered_map<std::string_view, double> keywords{
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},    {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
    if (const auto k = keywords.find(value); k != keywords.end())
        return k->second;
    if (value == "smaller")
        return parent / 1.2;
    if (value == "larger")
        return parent * 1.2;
    if (value == "initial")
        return CPageStyles::kMediumFontSize;
    // Percentages must be handled here because ResolveCssLength gives nothing for them. With a
    // parent of 16, "150%" gives 24; a negative percentage leaves the parent's size.
    if (const auto dimension = SplitCssDimension(value); dimension && dimension->second == "%")
        return dimension->first >= 0 ? parent * dimension->first / 100 : parent;
    // For the font size itself, em refers to the parent: "1.5em" under a parent of 20 gives 30.
    // Passing the element's own size would be circular.
    if (const auto length = ResolveCssLength(value, parent); length && *length >= 0)
        return *length;
    return parent;
}

// The value of an inherited quantity on the element: the values already
// known are looked up from the element towards the root, the rest worked out
// from the top down, each from its parent's, and kept.
template <class Value, class Step>
Value InheritDown(xmlNodePtr element, std::unordered_map<xmlNodePtr, Value>& known, Value rootValue,
                  Step step)
{
    // Holds the nodes still without a value, the element first. If html and body are known and p
    // is asked for, only p lands here and body's value is the starting point.
    std::vector<xmlNodePtr> chain;
    Value value = rootValue;
    for (xmlNodePtr node = element; node; node = ParentElement(node))
    {
        if (const auto found = known.find(node); found != known.end())
        {
            value = found->second;
            break;
        }
        chain.push_back(node);
    }
    // Runs backwards so that a parent is finished before its child. The loop takes the place of
    // recursion, so a deeply nested page does not use up the call stack.
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
    {
        value = step(*node, value);
        known.emplace(*node, value);
    }
    return value;
}

bool HasClass(xmlNodePtr element, std::string_view name)
{
    const utfstring classes = GetNodeAttribute(element, "class");
    for (const utfstring& piece : SplitOnWhiteSpace(classes))
        if (piece == name)
            return true;
    return false;
}

} // namespace

std::optional<std::pair<double, utfstring>> SplitCssDimension(std::string_view text)
{
    const utfstring trimmed = Trimmed(text);
    std::string_view rest(trimmed);
    // std::from_chars accepts no leading plus sign and skips no white space, hence this step and
    // the trimming before it.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // The finite check is needed because from_chars also reads "inf" and "nan" as numbers.
    if (error != std::errc() || !std::isfinite(number))
        return std::nullopt;
    utfstring unit(end, rest.data() + rest.size());
    LowerAscii(unit);
    // Whatever follows the number must be a bare unit or nothing. "12px" gives 12 and "px",
    // whereas "10px auto" is refused because of its space.
    if (!std::all_of(unit.begin(), unit.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '%'; }))
        return std::nullopt;
    return std::make_pair(number, unit);
}

std::optional<double> ResolveCssLength(std::string_view text, double fontSize)
{
    // Pixels per unit at 96 to the inch, so "12pt" becomes 12 * 96 / 72 = 16.
    static const std::unordered_map<std::string_view, double> absolute{
        {"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},       {"in", 96},
        {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"q", 96 / 101.6}};
    const auto dimension = SplitCssDimension(text);
    if (!dimension)
        return std::nullopt;
    const auto& [number, unit] = *dimension;
    // A number without a unit is a length only when it is zero: "0" gives 0, "5" gives nothing.
    if (unit.empty())
        return number == 0 ? std::optional<double>(0) : std::nullopt;
    if (const auto a = absolute.find(unit); a != absolute.end())
        return number * a->second;
    if (unit == "em")
        return number * fontSize;
    // Uses the fixed medium size; a font size set on the root element does not change what rem
    // means here.
    if (unit == "rem")
        return number * CPageStyles::kMediumFontSize;
    // No font is measured; both units are taken as half the font size.
    if (unit == "ex" || unit == "ch")
        return number * fontSize / 2;
    return std::nullopt;
}

// One rule that may apply to an element, with what orders it in the cascade.
struct CPageStyles::Candidate
{
    // Borrowed from the default sheet or from one in m_sheets, which must outlive the candidate.
    const CssStyleRule* rule;
    int origin;
    uint32_t order;
};

CPageStyles::CPageStyles(xmlNodePtr root)
{
    // One counter runs through the default sheet and then the style elements in document order, so
    // numbers from different sheets can be compared directly.
    uint32_t order = 0;
    for (const auto& rule : CCssEngine::GetDefaultStyleSheet().rules)
        m_order.emplace(rule.get(), order++);
    for (xmlNodePtr node = root; node; node = NextInDocumentOrder(node, root))
    {
        if (!IsElement(node) || NameOf(node) != "style")
            continue;
        // A style element at any depth inside a template is inert and must not affect the page.
        bool inTemplate = false;
        for (xmlNodePtr up = node->parent; IsElement(up) && !inTemplate; up = up->parent)
            inTemplate = NameOf(up) == "template";
        utfstring type = GetNodeAttribute(node, "type");
        LowerAscii(type);
        // An empty type counts as CSS; another type, such as "text/plain", is passed over.
        if (inTemplate || !(type.empty() || type == "text/css"))
            continue;
        // libxml2 returns an allocated copy that the caller owns, so it has to be released with
        // xmlFree once read.
        xmlChar* content = xmlNodeGetContent(node);
        if (!content)
            continue;
        auto sheet = std::make_unique<CssStyleSheet>();
        CCssStyleSheetReader::Read(reinterpret_cast<const char*>(content), *sheet);
        xmlFree(content);
        for (const auto& rule : sheet->rules)
            m_order.emplace(rule.get(), order++);
        m_sheets.push_back(std::move(sheet));
    }
}

CPageStyles::~CPageStyles() = default;

const std::vector<CssDeclaration>& CPageStyles::StyleAttribute(xmlNodePtr element)
{
    // Parsed on the first request and kept, since the cascade of each further property reads the
    // same list again.
    auto found = m_styleAttributes.find(element);
    if (found == m_styleAttributes.end())
        found =
            m_styleAttributes.emplace(element, ParseDeclarations(GetNodeAttribute(element, "style"))).first;
    return found->second;
}

void CPageStyles::CollectCandidates(const CssStyleSheet& sheet, int origin, xmlNodePtr element,
                                    std::vector<Candidate>& out) const
{
    // The indexes only narrow the search: a rule found by its class may still fail on the rest of
    // its selector, and one rule can be added several times. Cascade sorts out both.
    const auto add = [&](const std::vector<CCssEngine::CssRule*>& rules)
    {
        for (const CCssEngine::CssRule* rule : rules)
        {
            // The unchecked cast relies on the indexes and otherRules holding style rules only.
            const auto* style = static_cast<const CssStyleRule*>(rule);
            // Conditions are not evaluated, so a rule that carries one never takes part in the
            // cascade.
            if (style->condition)
                continue;
            const auto order = m_order.find(rule);
            out.push_back({style, origin, order == m_order.end() ? 0 : order->second});
        }
    };
    const auto addKey = [&](const CssStyleSheet::RuleIndex& index, const utfstring& key)
    {
        if (const auto found = index.find(key); found != index.end())
            add(found->second);
    };
    if (const utfstring id = GetNodeAttribute(element, "id"); !id.empty())
        addKey(sheet.ids, id);
    for (const utfstring& name : SplitOnWhiteSpace(GetNodeAttribute(element, "class")))
        addKey(sheet.classes, name);
    addKey(sheet.elements, utfstring(NameOf(element)));
    add(sheet.otherRules);
}

std::optional<utfstring> CPageStyles::CascadedValue(xmlNodePtr element, std::string_view property)
{
    // An empty result is stored as well, so a property that nothing declares is not searched for
    // again. The property must be passed in lower case, as declaration names are.
    std::vector<std::pair<utfstring, std::optional<utfstring>>>& known = m_cascaded[element];
    for (const auto& [name, value] : known)
        if (name == property)
            return value;
    std::optional<utfstring> value = Cascade(element, property);
    known.emplace_back(utfstring(property), value);
    return value;
}

std::optional<utfstring> CPageStyles::Cascade(xmlNodePtr element, std::string_view property)
{
    // CSS Cascading and Inheritance, 6.1 Cascade Sorting Order: importance,
    // then origin (the style attribute above the sheets), then specificity,
    // then order of appearance.
    struct Rank
    {
        // The defaulted comparison goes through the fields in the order they are declared, so
        // moving one changes the cascade.
        bool important;
        int origin;
        uint64_t specificity;
        uint64_t order;
        auto operator<=>(const Rank&) const = default;
    };
    std::optional<Rank> best;
    std::optional<utfstring> value;
    const auto offer = [&](const CssDeclaration& declaration, Rank rank)
    {
        // Only a strictly lower rank is turned away; on a tie the later offer replaces the earlier
        // one.
        if (declaration.name != property || (best && rank < *best))
            return;
        best = rank;
        value = Trimmed(declaration.value);
        LowerAscii(*value);
    };

    std::vector<Candidate> candidates;
    CollectCandidates(CCssEngine::GetDefaultStyleSheet(), kDefaultSheet, element, candidates);
    for (const auto& sheet : m_sheets)
        CollectCandidates(*sheet, kPageSheet, element, candidates);
    m_steps += candidates.size();
    // A rule reached through both an id and a class is matched once, which saves steps.
    std::unordered_set<const CssStyleRule*> seen;
    for (const Candidate& candidate : candidates)
    {
        if (!seen.insert(candidate.rule).second)
            continue;
        // This cheap test comes before selector matching, which may walk far through the tree.
        const bool declares =
            std::any_of(candidate.rule->declarations.begin(), candidate.rule->declarations.end(),
                        [&](const CssDeclaration& d) { return d.name == property; });
        if (!declares)
            continue;
        // A rule counts with the highest specificity among its selectors that match. For "h1, #a"
        // on an h1 whose id is "a", that is the one of "#a"; no match at all leaves it empty.
        std::optional<uint64_t> specificity;
        for (const auto& selector : candidate.rule->selectors)
            if (Matches(*selector, element))
                specificity = std::max(specificity.value_or(0), selector->specificity);
        if (!specificity)
            continue;
        // Packs rule and declaration position into one number: the second declaration of rule 3
        // gets 3 * 1048576 + 1. The order holds while a rule has no more than 1048576
        // declarations.
        uint64_t index = 0;
        for (const CssDeclaration& declaration : candidate.rule->declarations)
            offer(declaration, {declaration.important, candidate.origin, *specificity,
                                (uint64_t{candidate.order} << 20) + index++});
    }
    uint64_t index = 0;
    // Specificity can be 0 because origin is compared first. An important declaration in a sheet
    // still beats a normal one in the attribute.
    for (const CssDeclaration& declaration : StyleAttribute(element))
        offer(declaration, {declaration.important, kStyleAttribute, 0, index++});
    return value;
}

double CPageStyles::FontSize(xmlNodePtr element)
{
    // Above the root the size is the medium one; an element without a winning declaration takes
    // its parent's size unchanged.
    return InheritDown<double>(element, m_fontSizes, kMediumFontSize,
                               [&](xmlNodePtr node, double size)
                               {
                                   const auto value = CascadedValue(node, "font-size");
                                   return value ? ResolveFontSize(*value, size) : size;
                               });
}

bool CPageStyles::IsHiddenHere(xmlNodePtr element)
{
    // Looks at this element alone; ancestors are IsHidden's part. The hidden attribute decides by
    // its presence, whatever its value or the display property.
    if (xmlHasProp(element, reinterpret_cast<const xmlChar*>("hidden")))
        return true;
    if (CascadedValue(element, "display") == "none")
        return true;
    const auto position = CascadedValue(element, "position");
    // An absent position also compares unequal to both words, so such an element leaves here and
    // its edges are not read.
    if (position != "absolute" && position != "fixed")
        return false;
    // At a font size of 16, "-999em" is -15984 and hides the element, while "-100px" does not.
    // Percentages give no length and are ignored.
    for (const char* edge : {"top", "left"})
        if (const auto value = CascadedValue(element, edge))
            if (const auto length = ResolveCssLength(*value, FontSize(element));
                length && *length <= kOffScreen)
                return true;
    return false;
}

bool CPageStyles::IsHidden(xmlNodePtr element)
{
    // Bit 1: not rendered or moved away, which no descendant undoes; bit 2:
    // visibility hidden, which a descendant may set back to visible.
    return InheritDown<int>(element, m_hidden, 0,
                            [&](xmlNodePtr node, int state)
                            {
                                // Under a parent with display none (state 1), a child set to
                                // visible stays at 1 and hidden; under one with visibility hidden
                                // (state 2), it drops to 0 and shows.
                                if (IsHiddenHere(node))
                                    state |= 1;
                                if (const auto visibility = CascadedValue(node, "visibility"))
                                {
                                    if (*visibility == "hidden" || *visibility == "collapse")
                                        state |= 2;
                                    else if (*visibility == "visible")
                                        state &= ~2;
                                }
                                return state;
                            }) != 0;
}

bool CPageStyles::MatchCompound(const CssCompoundSelector& compound, xmlNodePtr element)
{
    // All parts must hold, so the first that fails ends the test.
    for (const auto& part : compound.parts)
    {
        switch (part->kind)
        {
        case CssSimpleSelector::Kind::Universal:
            break;
        case CssSimpleSelector::Kind::Type:
        {
            utfstring name(NameOf(element));
            // Only the element's name is lowered, so the selector's must already be in lower case
            // to match.
            LowerAscii(name);
            if (name != part->name)
                return false;
            break;
        }
        case CssSimpleSelector::Kind::Id:
            if (GetNodeAttribute(element, "id") != part->name)
                return false;
            break;
        case CssSimpleSelector::Kind::Class:
            if (!HasClass(element, part->name))
                return false;
            break;
        case CssSimpleSelector::Kind::Attribute:
        {
            // Only the plain presence form is understood. "[ hidden ]" shrinks to "[hidden]" and
            // is looked up, whereas "[type=text]" differs from "[type]" and does not match.
            utfstring text = part->text;
            std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
            LowerAscii(text);
            if (text != "[" + part->name + "]" ||
                !xmlHasProp(element, reinterpret_cast<const xmlChar*>(part->name.c_str())))
                return false;
            break;
        }
        case CssSimpleSelector::Kind::PseudoClass:
        case CssSimpleSelector::Kind::PseudoElement:
            // Pseudo-classes and pseudo-elements are not evaluated, so a selector such as
            // "a:hover" does not match.
            return false;
        }
    }
    return true;
}

bool CPageStyles::MatchFrom(const CCssEngine::CssSelector& selector, size_t index, xmlNodePtr element)
{
    // Matches from right to left, one compound per call. The counter bounds the backtracking
    // below; once it reaches kMaxSteps, every further match fails and only style attributes still
    // supply new values.
    if (++m_steps >= kMaxSteps || !MatchCompound(selector.compounds[index], element))
        return false;
    if (index == 0)
        return true;
    const auto previousElement = [](xmlNodePtr node)
    {
        // Skips text and comments, which lie between elements in the tree but do not count as
        // siblings in CSS.
        for (node = node->prev; node && !IsElement(node); node = node->prev)
        {
        }
        return node;
    };
    // A compound stores the combinator that follows it: in "div > p" the child sign belongs to
    // div, at index 0.
    switch (selector.compounds[index - 1].combinator)
    {
    case CssCompoundSelector::Descendant:
        // Every ancestor has to be tried. For "section > div p" with two nested divs, the inner
        // div fails because its parent is a div, and the outer one succeeds.
        for (xmlNodePtr up = ParentElement(element); up; up = ParentElement(up))
            if (MatchFrom(selector, index - 1, up))
                return true;
        return false;
    case CssCompoundSelector::Child:
    {
        xmlNodePtr up = ParentElement(element);
        return up && MatchFrom(selector, index - 1, up);
    }
    case CssCompoundSelector::NextSibling:
    {
        xmlNodePtr before = previousElement(element);
        return before && MatchFrom(selector, index - 1, before);
    }
    case CssCompoundSelector::SubsequentSibling:
        for (xmlNodePtr before = previousElement(element); before; before = previousElement(before))
            if (MatchFrom(selector, index - 1, before))
                return true;
        return false;
    default:
        return false;
    }
}

bool CPageStyles::Matches(const CCssEngine::CssSelector& selector, xmlNodePtr element)
{
    // Starts at the last compound, the one that describes the element itself. The empty check also
    // keeps size() - 1 from wrapping around.
    return !selector.compounds.empty() && MatchFrom(selector, selector.compounds.size() - 1, element);
}

void CPageStyles::ForEachPageRule(const std::function<void(const CssStyleRule&)>& visit) const
{
    // Visits page sheets in document order, without the default sheet or style attributes. Rules
    // with a condition are passed on too, unlike in the cascade, so the visitor must check for one
    // if it matters.
    for (const auto& sheet : m_sheets)
        for (const auto& rule : sheet->rules)
            if (rule->kind == CCssEngine::CssRule::kStyleRule)
                visit(static_cast<const CssStyleRule&>(*rule));
}
