/*
 * Answers two separate questions about an element name from fixed lists: which text class it has,
 * and whether it is void. The lists are independent, so a name may be in both ("img" is Embedded
 * and void) or only in the second ("wbr" is void and gets the class Inline by default).
 */
#include "Checking/HtmlElementClass.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{

using namespace HtmlElementClass;

// In the order they are tested; the first match decides.
constexpr std::pair<std::string_view, uint32_t> kClasses[] = {
    {"html", Structure},
    {"head", Structure},
    {"a", Link},
    {"title", Title},
    {"button", ControlLabel},
    {"label", ControlLabel},
    {"legend", ControlLabel},
    {"hgroup", Heading},
    {"h1", Heading},
    {"h2", Heading},
    {"h3", Heading},
    {"h4", Heading},
    {"h5", Heading},
    {"h6", Heading},
    {"img", Embedded},
    {"applet", Embedded},
    {"object", Embedded},
    {"canvas", Embedded},
    {"audio", Embedded},
    {"video", Embedded},
    {"link", NotProse},
    {"meta", NotProse},
    {"script", NotProse},
    {"style", NotProse},
    {"input", NotProse},
    {"select", NotProse},
    {"option", NotProse},
    {"optgroup", NotProse},
    {"textarea", NotProse},
    {"code", NotProse},
    {"kbd", NotProse},
    {"samp", NotProse},
    {"var", NotProse},
    {"address", NotProse},
    {"iframe", NotProse},
    {"noembed", NotProse},
    {"noframes", NotProse},
    {"noscript", NotProse},
    {"xmp", NotProse},
    {"th", TableHeader},
    {"body", Block},
    {"blockquote", Block},
    {"caption", Block},
    {"dialog", Block},
    {"div", Block},
    {"dt", Block},
    {"dl", Block},
    {"p", Block},
    {"table", Block},
    {"tbody", Block},
    {"thead", Block},
    {"tfoot", Block},
    {"tr", Block},
    {"td", Block},
    {"ul", Block},
    {"legend", Block},
    {"li", Block},
    {"listing", Block},
    {"br", Block},
    {"form", Block},
    {"fieldset", Block},
    {"hr", Block},
    {"pre", Block},
    {"plaintext", Block},
    {"section", Block},
    {"article", Block},
    {"main", Block},
    {"aside", Block},
    {"header", Block},
    {"footer", Block},
    {"figure", Block},
    {"figcaption", Block},
    {"nav", Navigation},
};

} // namespace

// Scans the table from the top, so the order of entries matters. "legend" is listed twice and
// yields ControlLabel (0x701), because that entry stands before the Block one. A name that is not
// listed, such as "span", is Inline, and so is an upper-case "DIV", as the comparison is exact.
uint32_t ClassifyHtmlElement(std::string_view name)
{
    for (const auto& [listed, code] : kClasses)
        if (listed == name)
            return code;
    return Inline;
}

// HTML Living Standard, 13.1.2 Elements: the void elements.
bool IsHtmlVoidElement(std::string_view name)
{
    // The HTML validator closes an element named here as soon as it starts and skips one later end
    // event for it. A name added wrongly would have its content copied into the parent instead.
    static constexpr std::string_view kVoid[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                 "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::find(std::begin(kVoid), std::end(kVoid), name) != std::end(kVoid);
}
