/*
 * Rebuilds a selector's text from its parsed parts, writing combinators with uniform spacing, so
 * "a>b" comes back as "a > b".
 */
#include "Css/CssSelector.h"

utfstring CCssEngine::GetSelectorText(const CssSelector& selector)
{
    utfstring text;
    for (const CssCompoundSelector& compound : selector.compounds)
    {
        for (const auto& part : compound.parts)
            text += part->GetText();
        switch (compound.combinator)
        {
        case CssCompoundSelector::Descendant:
            text += ' ';
            break;
        case CssCompoundSelector::Child:
            text += " > ";
            break;
        case CssCompoundSelector::NextSibling:
            text += " + ";
            break;
        case CssCompoundSelector::SubsequentSibling:
            text += " ~ ";
            break;
        // The last compound of a parsed selector keeps None and adds no trailing separator.
        default:
            break;
        }
    }
    return text;
}
