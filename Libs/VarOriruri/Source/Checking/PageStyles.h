#pragma once
// The author style of one page's copy, for the checks that need more than
// the markup: the page's own style sheets (its style elements) beside the
// default style sheet, the declarations of style attributes, and a cascade
// of single properties over them. Selectors are matched when they are made
// of type, universal, id, class and attribute-presence selectors joined by
// combinators; a selector with anything else (pseudo-classes, attribute
// values) is taken not to match. Rules inside conditional at-rules are left
// out of the cascade. All matching of one page shares a step budget (each
// rule tried and each compound matched is a step), after which nothing
// matches any more and Exhausted() says so. Cascaded values are kept.
#include "Css/CssEngine.h"
#include "Css/CssRule.h"
#include "Platform/StringTypes.h"

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CPageStyles
{
public:
    // Steps (compound matches) all matching of one page may take.
    static constexpr size_t kMaxSteps = 2000000;
    // The default font size, in CSS pixels.
    static constexpr double kMediumFontSize = 16;

    // Reads the style elements below the root.
    explicit CPageStyles(xmlNodePtr root);
    ~CPageStyles();
    CPageStyles(const CPageStyles&) = delete;
    CPageStyles& operator=(const CPageStyles&) = delete;

    // The declarations of the element's style attribute, in source order.
    const std::vector<CssDeclaration>& StyleAttribute(xmlNodePtr element);

    // The property's cascaded value on the element (lower case, as written),
    // or none when no declaration applies to it.
    std::optional<utfstring> CascadedValue(xmlNodePtr element, std::string_view property);

    // The computed font size of the element, in CSS pixels.
    double FontSize(xmlNodePtr element);

    // Whether the element is not rendered or cannot be seen: the hidden
    // attribute, display: none on it or an ancestor, visibility: hidden or
    // collapse, or an absolute position far off the top or left edge.
    bool IsHidden(xmlNodePtr element);

    // Whether the selector matches the element.
    bool Matches(const CCssEngine::CssSelector& selector, xmlNodePtr element);

    // Calls back for every style rule of the page's own sheets, nested ones
    // included, in source order.
    void ForEachPageRule(const std::function<void(const CCssEngine::CssStyleRule&)>& visit) const;

    bool Exhausted() const { return m_steps >= kMaxSteps; }

private:
    struct Candidate;
    void CollectCandidates(const CCssEngine::CssStyleSheet& sheet, int origin, xmlNodePtr element,
                           std::vector<Candidate>& out) const;
    bool MatchCompound(const CCssEngine::CssCompoundSelector& compound, xmlNodePtr element);
    bool MatchFrom(const CCssEngine::CssSelector& selector, size_t index, xmlNodePtr element);
    bool IsHiddenHere(xmlNodePtr element);
    std::optional<utfstring> Cascade(xmlNodePtr element, std::string_view property);

    std::vector<std::unique_ptr<CCssEngine::CssStyleSheet>> m_sheets;
    std::unordered_map<const CCssEngine::CssRule*, uint32_t> m_order;
    std::unordered_map<xmlNodePtr, std::vector<CssDeclaration>> m_styleAttributes;
    std::unordered_map<xmlNodePtr, std::vector<std::pair<utfstring, std::optional<utfstring>>>> m_cascaded;
    std::unordered_map<xmlNodePtr, double> m_fontSizes;
    std::unordered_map<xmlNodePtr, int> m_hidden;
    size_t m_steps = 0;
};

// A CSS number with its unit, lower case ("0.1em" gives 0.1 and "em",
// "160%" gives 160 and "%"); none when the text is not one.
std::optional<std::pair<double, utfstring>> SplitCssDimension(std::string_view text);

// An absolute length or a length relative to the font size, in CSS pixels;
// none for other units and values.
std::optional<double> ResolveCssLength(std::string_view text, double fontSize);
