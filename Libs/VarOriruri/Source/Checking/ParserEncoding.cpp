#include "Checking/ParserEncoding.h"

#include "Checking/OpenSpHeaders.h"

#include <iconv.h>
#include <memory>

namespace
{

std::string ToUpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IconvKnows(const std::string& charset)
{
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

} // namespace

bool IsWideParserEncoding(const std::string& encoding)
{
    return encoding.find("16") != std::string::npos || encoding.find("32") != std::string::npos ||
           encoding.find("UCS") != std::string::npos;
}

bool IsKnownParserEncoding(const std::string& name)
{
    // Asked of a kit made with no system character set, freed at once.
    const std::unique_ptr<OpenSP::CodingSystemKit> kit(OpenSP::CodingSystemKit::make(nullptr));
    return kit && kit->makeCodingSystem(name.c_str(), false) != nullptr;
}

CParserEncoding GetParserEncoding(const std::string& charset)
{
    // The last charset this thread asked about and its answer: the question
    // makes a coding-system kit of OpenSP's, and a crawl's pages mostly name
    // the same charset.
    thread_local std::string t_charset;
    thread_local CParserEncoding t_answer;
    thread_local bool t_kept = false;
    if (t_kept && t_charset == charset)
        return t_answer;
    const std::string upper = ToUpperAscii(charset);
    CParserEncoding out;
    if (upper.empty())
        return out;
    if (IsKnownParserEncoding(upper))
        out.m_encoding = upper;
    else if (upper == "WINDOWS-1252" || upper == "ISO-8859-15" || upper == "US-ASCII" || upper == "ASCII")
        out.m_encoding = "ISO-8859-1";
    else if (IconvKnows(upper))
    {
        out.m_encoding = "UTF-8";
        out.m_convertFrom = upper;
    }
    t_kept = false;
    t_charset = charset;
    t_answer = out;
    t_kept = true;
    return out;
}
