// XPath string literals and the language filter of rule texts.
#include "Settings/RuleXPath.h"

#include "Foundation/Text/TextConversion.h"

OsString XPathLiteral(const OsString& value)
{
    if (value.find(L'\'') == OsString::npos)
        return L"'" + value + L"'";
    if (value.find(L'"') == OsString::npos)
        return L"\"" + value + L"\"";
    // Both kinds of quote: apostrophes go in quotes, the rest in apostrophes.
    OsString result = L"concat(";
    size_t start = 0;
    bool first = true;
    while (start <= value.size())
    {
        const size_t quote = value.find(L'\'', start);
        const OsString piece = value.substr(start, quote == OsString::npos ? OsString::npos : quote - start);
        if (!piece.empty())
        {
            result += first ? L"" : L",";
            result += L"'" + piece + L"'";
            first = false;
        }
        if (quote == OsString::npos)
            break;
        result += first ? L"" : L",";
        result += L"\"'\"";
        first = false;
        start = quote + 1;
    }
    // concat() needs two arguments.
    return result + L",'')";
}

OsString XPathLiteral(const utfstring& value)
{
    return XPathLiteral(Utf8ToOs(value));
}

OsString RuleLanguageFilter(const OsString& language)
{
    if (language.empty() || language == L"en")
        return L"[not(@language)]";
    return L"[ @language=" + XPathLiteral(language) + L" or not(@language) ][1]";
}
