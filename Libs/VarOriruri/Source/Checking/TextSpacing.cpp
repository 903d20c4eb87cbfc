/*
 * Finds elements whose style attribute fixes a text spacing that is too tight for text below them,
 * and writes the property names on the element. For each element a plain search of the attribute
 * comes first, then the parsed declaration is turned into a pixel length or a factor, and last the
 * subtree is walked for visible text that takes the value unchanged. One CSpacingCheck serves the
 * whole page, so its visit count is shared by all elements and properties. Once that count or the
 * page's style budget is used up, nothing further is reported.
 */
#include "Checking/TextSpacing.h"

#include "Checking/AttributeValues.h"
#include "Checking/PageStyles.h"
#include "Checking/XmlTreeWalk.h"

#include <array>
#include <optional>
#include <string_view>

namespace
{

// Text nodes the checks of one page may visit together.
constexpr size_t kMaxTextVisits = 1000000;
// Room for rounding in the comparisons.
constexpr double kSlack = 1e-6;

struct SpacingProperty
{
    std::string_view name;
    double minimum; // times the font size of the text
};

// The order here is the order of the names in the annotation.
constexpr std::array<SpacingProperty, 3> kProperties{{
    {"letter-spacing", 0.12},
    {"word-spacing", 0.16},
    {"line-height", 1.5},
}};

// A spacing value as the text inherits it: a length in pixels, or for line
// heights a number that multiplies the text's own font size.
struct InheritedSpacing
{
    double amount = 0;
    bool factor = false;
};

bool IsElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

std::string_view NameOf(xmlNodePtr element)
{
    return reinterpret_cast<const char*>(element->name);
}

// "initial" is not among these, because it does not take the parent's value; ComputeSpacing
// resolves it.
bool DefersToParent(const utfstring& value)
{
    return value == "inherit" || value == "unset" || value == "revert" || value == "revert-layer";
}

// The last important declaration of the property in the style attribute.
std::optional<utfstring> ImportantDeclaration(CPageStyles& styles, xmlNodePtr element,
                                              std::string_view property)
{
    std::optional<utfstring> value;
    for (const CssDeclaration& declaration : styles.StyleAttribute(element))
        if (declaration.important && declaration.name == property)
        {
            // Later declarations overwrite earlier ones, so the last match stays. Lowering lets
            // the keyword comparisons that follow be exact.
            value = declaration.value;
            LowerAscii(*value);
        }
    return value;
}

// The computed value the element hands down; none for values not read here.
std::optional<InheritedSpacing> ComputeSpacing(std::string_view property, const utfstring& value,
                                               double fontSize)
{
    if (property == "line-height")
    {
        // The factor 1.2 stands in for the font's normal line height; it is below 1.5, so "normal"
        // is reported where visible text takes it.
        if (value == "normal" || value == "initial")
            return InheritedSpacing{1.2, true};
        // A bare number stays a factor for each text's own font size, while a percentage is fixed
        // here: "150%" at 16 pixels is handed down as 24 pixels, even to larger text.
        const auto dimension = SplitCssDimension(value);
        if (dimension && dimension->second.empty())
            return InheritedSpacing{dimension->first, true};
        if (dimension && dimension->second == "%")
            return InheritedSpacing{dimension->first * fontSize / 100, false};
    }
    else if (value == "normal" || value == "initial")
        return InheritedSpacing{0, false};
    if (const auto length = ResolveCssLength(value, fontSize))
        return InheritedSpacing{*length, false};
    // The caller passes over a declaration without a result, so a value that cannot be resolved is
    // never reported.
    return std::nullopt;
}

bool HasVisibleText(xmlNodePtr node)
{
    // Elements give false too, so the walk can ask this of whatever node it meets.
    if (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE)
        return false;
    // Compares bytes of UTF-8, so a no-break space counts as visible text.
    for (const xmlChar* c = node->content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\f')
            return true;
    return false;
}

bool HoldsNoText(xmlNodePtr element)
{
    const std::string_view name = NameOf(element);
    return name == "script" || name == "style" || name == "template" || name == "noscript" ||
           name.starts_with("qvx-");
}

class CSpacingCheck
{
public:
    explicit CSpacingCheck(CPageStyles& styles) : m_styles(styles) {}

    // Whether text that takes the element's value is spaced too tightly.
    bool TooTight(xmlNodePtr element, const SpacingProperty& property, const InheritedSpacing& spacing)
    {
        for (xmlNodePtr node = element->children; node;)
        {
            // Running out gives false, "not too tight": a finding needs text that was actually
            // seen.
            if (++m_visits > kMaxTextVisits || m_styles.Exhausted())
                return false;
            // A hidden or textless element is left out with its whole subtree, not just its own
            // text.
            const bool skip = IsElement(node) && (HoldsNoText(node) || m_styles.IsHidden(node));
            if (!skip && HasVisibleText(node) && TakesValue(node->parent, element, property.name) &&
                !WideEnough(property, spacing, m_styles.FontSize(node->parent)))
                return true;
            node = skip ? NextAfterSubtree(node, element) : NextInDocumentOrder(node, element);
        }
        return false;
    }

private:
    // Whether the property of `from` comes down from `holder` unchanged.
    bool TakesValue(xmlNodePtr from, xmlNodePtr holder, std::string_view property)
    {
        // The holder itself is not asked, since its value is the one under test. A nearer element
        // with a value of its own ends the inheritance; "inherit" and the like let it through.
        for (xmlNodePtr node = from; node && node != holder; node = node->parent)
            if (const auto value = m_styles.CascadedValue(node, property); value && !DefersToParent(*value))
                return false;
        return true;
    }

    static bool WideEnough(const SpacingProperty& property, const InheritedSpacing& spacing, double fontSize)
    {
        // For a factor the font size cancels out, so only the numbers are compared.
        if (spacing.factor)
            return spacing.amount >= property.minimum - kSlack;
        // At 16 pixels, letter spacing needs 1.92 pixels and line height 24.
        return spacing.amount >= property.minimum * fontSize - kSlack;
    }

    static xmlNodePtr NextAfterSubtree(xmlNodePtr node, xmlNodePtr root)
    {
        // Climbs until an ancestor has a next sibling; reaching the root ends the walk, so the
        // root's own siblings are never entered.
        while (node && node != root && !node->next)
            node = node->parent;
        return node && node != root ? node->next : nullptr;
    }

    CPageStyles& m_styles;
    // Never reset between elements, which bounds the work for nested elements that walk the same
    // text again.
    size_t m_visits = 0;
};

} // namespace

bool SetsImportantTextSpacing(xmlNodePtr element)
{
    utfstring style = GetNodeAttribute(element, "style");
    // Both searches are by substring, so "color: red !important; line-height: 2" passes as well;
    // ImportantDeclaration settles later which property is important.
    LowerAscii(style);
    if (style.find("important") == utfstring::npos)
        return false;
    for (const SpacingProperty& property : kProperties)
        if (style.find(property.name) != utfstring::npos)
            return true;
    return false;
}

void AnnotateTextSpacing(xmlNodePtr root, CPageStyles& styles)
{
    CSpacingCheck check(styles);
    for (xmlNodePtr node = root; node; node = NextInDocumentOrder(node, root))
    {
        if (!IsElement(node) || NameOf(node) == "svg" || !SetsImportantTextSpacing(node) ||
            styles.IsHidden(node))
            continue;
        utfstring tight;
        for (const SpacingProperty& property : kProperties)
        {
            const auto value = ImportantDeclaration(styles, node, property.name);
            if (!value || DefersToParent(*value))
                continue;
            const auto spacing = ComputeSpacing(property.name, *value, styles.FontSize(node));
            if (spacing && check.TooTight(node, property, *spacing))
                tight += (tight.empty() ? "" : " ") + utfstring(property.name);
        }
        // Only an attribute is added, so the walk over child and sibling nodes can go on from this
        // node.
        if (!tight.empty())
            xmlSetProp(node, reinterpret_cast<const xmlChar*>("qvx-text-spacing"),
                       reinterpret_cast<const xmlChar*>(tight.c_str()));
    }
}
