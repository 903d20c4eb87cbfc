/*
 * Brings attribute values into a uniform form, so that differences of case or spacing that carry
 * no meaning disappear, and supplies the ASCII lower-casing and white-space splitting this needs.
 * NormaliseAttributeValue chooses by element and attribute name: it lower-cases the value,
 * rebuilds a class list from its pieces, or returns the value as it is. Names are compared
 * exactly, so callers must pass them in lower case. The functions keep no state between calls
 * apart from a constant set of names.
 */
#include "Checking/AttributeValues.h"

#include "Foundation/Text/TextConversion.h"

#include <algorithm>
#include <unordered_set>

namespace
{

// The attributes whose values are lower-cased on every element.
const std::unordered_set<std::string_view>& CaseFreeAttributes()
{
    // Built at the first call and kept. The views point to string literals, so they stay valid for
    // the life of the program.
    static const std::unordered_set<std::string_view> names{"accept",
                                                            "accept-charset",
                                                            "align",
                                                            "alink",
                                                            "axis",
                                                            "bgcolor",
                                                            "charset",
                                                            "checked",
                                                            "clear",
                                                            "codetype",
                                                            "color",
                                                            "compact",
                                                            "declare",
                                                            "defer",
                                                            "dir",
                                                            "direction",
                                                            "disabled",
                                                            "enctype",
                                                            "face",
                                                            "frame",
                                                            "hreflang",
                                                            "http-equiv",
                                                            "lang",
                                                            "language",
                                                            "link",
                                                            "media",
                                                            "method",
                                                            "multiple",
                                                            "nohref",
                                                            "noresize",
                                                            "noshade",
                                                            "nowrap",
                                                            "readonly",
                                                            "rel",
                                                            "rev",
                                                            "rules",
                                                            "scope",
                                                            "scrolling",
                                                            "selected",
                                                            "shape",
                                                            "target",
                                                            "text",
                                                            "valign",
                                                            "valuetype",
                                                            "vlink",
                                                            "autocomplete",
                                                            "contenteditable",
                                                            "spellcheck",
                                                            "role"};
    return names;
}

// The type attribute is not case-free everywhere, hence a list of elements: on ol, which is not in
// it, type "A" and "a" number differently and must stay distinct.
bool HasCaseFreeType(std::string_view element)
{
    for (const std::string_view name :
         {"button", "input", "command", "menu", "embed", "object", "script", "source", "style"})
        if (element == name)
            return true;
    return false;
}

// Takes a plain char, so it can test UTF-8 byte by byte: the bytes of a longer sequence never
// equal one of these five characters.
bool IsSplitSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

// Changes the text in place and independently of the locale. Letters outside A to Z, such as
// accented ones, keep their case.
void LowerAscii(OsString& text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
}

// The UTF-8 counterpart. Bytes of multi-byte characters lie outside A to Z whether char is signed
// or not, so they are left whole and the length never changes.
void LowerAscii(utfstring& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// Returns the pieces in their order, duplicates included, as copies that do not depend on the text
// passed in. Empty or blank text gives an empty list.
std::vector<utfstring> SplitOnWhiteSpace(std::string_view text)
{
    std::vector<utfstring> pieces;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && IsSplitSpace(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsSplitSpace(text[i]))
            ++i;
        // After trailing white space the start is already the end of the text, and the test keeps
        // an empty piece from being added: " a b " gives "a" and "b".
        if (i > start)
            pieces.emplace_back(text.substr(start, i - start));
    }
    return pieces;
}

OsString NormaliseAttributeValue(std::string_view element, std::string_view attribute, const OsString& value)
{
    // The type of the listed elements and the name of a meta element are case-free only in that
    // combination, so they are tested together with the element and not kept in the general set.
    if (CaseFreeAttributes().count(attribute) || (attribute == "type" && HasCaseFreeType(element)) ||
        (attribute == "name" && element == "meta"))
    {
        OsString lowered = value;
        LowerAscii(lowered);
        return lowered;
    }
    // Other values come back unchanged, with their case and white space. A class value goes on
    // from here with its case kept.
    if (attribute != "class")
        return value;
    const std::vector<utfstring> pieces = SplitOnWhiteSpace(OsToUtf8(value));
    // A single class is returned bare, without the white space around it; the spaces added below
    // are for lists.
    if (pieces.size() == 1)
        return Utf8ToOs(pieces.front());
    utfstring joined;
    // Each class gets a space on both sides, so "a b" becomes " a  b " with two spaces between,
    // and a search for " b " finds the whole name and not the end of "ab". A blank value has no
    // pieces and gives an empty string.
    for (const utfstring& piece : pieces)
        joined += " " + piece + " ";
    return Utf8ToOs(joined);
}
