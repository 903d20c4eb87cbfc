// The content of a refresh directive: a delay and an address, after the
// shared declarative refresh steps of the HTML standard.
#include "FrontEnds/HtmlCompiler.h"
#include "WebAccess/Url/UrlParser.h"

namespace
{

// The vertical tab is not in this set, unlike with isspace.
bool IsAsciiWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// The outputs are written only on success, so a false result leaves the caller's delay and address
// as they were.
bool ParseRefreshContent(std::string_view content, const utfstring& pageAddress, uint64_t* delay,
                         utfstring* address)
{
    size_t i = 0;
    const size_t n = content.size();
    while (i < n && IsAsciiWhitespace(content[i]))
        ++i;
    const size_t digitsStart = i;
    uint64_t value = 0;
    while (i < n && IsDigit(content[i]))
    {
        // Absurd delays saturate instead of wrapping round to small ones.
        const uint64_t digit = static_cast<uint64_t>(content[i] - '0');
        // Once at the maximum the value stays there, because the test holds again for each further
        // digit.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
        ++i;
    }
    // Without a leading digit only a "." is accepted, so ".5" gives a delay of 0.
    if (i == digitsStart && (i >= n || content[i] != '.'))
        return false;
    // A fraction is skipped, not rounded: "2.7" gives 2.
    while (i < n && (IsDigit(content[i]) || content[i] == '.'))
        ++i;

    utfstring text;
    if (i < n)
    {
        // Something must part the delay from the address: "5 a.html" passes, "5a.html" fails.
        if (content[i] != ';' && content[i] != ',' && !IsAsciiWhitespace(content[i]))
            return false;
        while (i < n && IsAsciiWhitespace(content[i]))
            ++i;
        // Just one separator is taken; a second one would begin the address.
        if (i < n && (content[i] == ';' || content[i] == ','))
            ++i;
        while (i < n && IsAsciiWhitespace(content[i]))
            ++i;
    }
    if (i < n)
    {
        std::string_view rest = content.substr(i);
        bool quoteStep = true;
        if (rest.size() >= 3 && (rest[0] == 'u' || rest[0] == 'U') && (rest[1] == 'r' || rest[1] == 'R') &&
            (rest[2] == 'l' || rest[2] == 'L'))
        {
            size_t j = 3;
            while (j < rest.size() && IsAsciiWhitespace(rest[j]))
                ++j;
            // Only "url" followed by "=" is a prefix. In "5;urls.html" the letters belong to the
            // address, which stays whole.
            if (j < rest.size() && rest[j] == '=')
            {
                ++j;
                while (j < rest.size() && IsAsciiWhitespace(rest[j]))
                    ++j;
                rest = rest.substr(j);
            }
            else
                quoteStep = false;
        }
        if (quoteStep && !rest.empty() && (rest[0] == '"' || rest[0] == '\''))
        {
            const char quote = rest[0];
            rest = rest.substr(1);
            // Text after the closing quote is dropped; without a closing quote everything up to
            // the end is kept.
            const size_t end = rest.find(quote);
            if (end != std::string_view::npos)
                rest = rest.substr(0, end);
        }
        text.assign(rest);
    }

    // A delay alone, such as "5", arrives here with an empty text and is still parsed against the
    // page's address.
    const CUrlParser parsed(text.c_str(), pageAddress.c_str());
    if (parsed.m_errorCode > CUrlParser::kValidationError)
        return false;
    *delay = value;
    *address = parsed.m_href;
    return true;
}
