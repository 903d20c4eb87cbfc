/*
 * Streams a template through the scanner and copies its tokens to an output, putting live values
 * in place of the markers. Each pass starts with Rewind and a scanner of its own, so once Open has
 * succeeded the check, the header and the footer can run on one object in any order. The header
 * pass stops at the first map marker; the footer pass reads from the start again and writes
 * nothing until that marker has gone by.
 */
#include "Maps/TemplateFile.h"

#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Maps/TemplateScanner.h"
#include "Settings/Prefs.h"

#include <ostream>

namespace
{
// The home page's short title escaped for HTML; false when no crawl is
// loaded.
bool GetTitle(utfstring& title)
{
    const CSite* site = g_theWeb.GetStartSite();
    if (!site)
        return false;
    const CPage* home = site->GetHomePage();
    // A start site without a home page gives an empty title and still counts as success; only a
    // missing start site answers false.
    title = home ? EscapeXml(home->ShortTitle().c_str(), kEscapeXmlUtf8) : utfstring();
    return true;
}

// Runs the scanner over the whole template, handing each token to the
// function until it answers false. A failure of the scanning engine makes
// the template unusable.
template <class Function> void Scan(std::istream& input, Function&& function)
{
    try
    {
        CTemplateScanner scanner(input);
        for (;;)
        {
            const int token = scanner.yylex();
            // The function is handed the End token too, before the loop stops on it. The text
            // pointer holds only until the next yylex call, so a function that needs the bytes
            // later must copy them.
            if (!function(token, scanner.YYText(), static_cast<size_t>(scanner.YYLeng())) ||
                token == TemplateToken::End)
                break;
        }
    }
    catch (const char*)
    {
        // Catches the message text that LexerError throws; an exception of another type passes
        // through unchanged.
        throw new CTemplateError(kErrInvalidTemplate, __FILE__, __LINE__);
    }
}
} // namespace

void CTemplateFile::Open(const OsString& path)
{
    // Closing a stream that has no file open sets its fail bit, hence the clear before the new
    // open.
    m_file.close();
    m_file.clear();
    m_file.open(OsToNarrow(path), std::ios::in | std::ios::binary);
    if (!m_file.is_open())
        throw new CTemplateError(kErrTemplateMissingOnSave, __FILE__, __LINE__);
}

bool CTemplateFile::Rewind()
{
    if (!m_file.is_open())
        throw new CInternalError(kErrInternal, __FILE__, __LINE__);
    // A pass that read to the end can leave the fail bit set, and seekg does nothing on a failed
    // stream, so the state is cleared first.
    m_file.clear();
    m_file.seekg(0);
    return !m_file.fail();
}

bool CTemplateFile::CheckValid()
{
    if (!Rewind())
        return false;
    bool found = false;
    Scan(m_file,
         [&found](int token, const char*, size_t)
         {
             // Overwritten by each token, so it ends true only if the scan stopped at a map
             // marker: Byte, Title, Map gives false, false, true.
             found = token == TemplateToken::Map;
             return !found;
         });
    return found;
}

void CTemplateFile::OutputHeader(std::ostream& out, bool fullPage)
{
    if (!Rewind())
        throw new CError(kErrNewerOrCorrupt, __FILE__, __LINE__);
    Scan(m_file,
         [&](int token, const char* text, size_t length)
         {
             switch (token)
             {
             // The marker itself is not written. A template without one is copied whole.
             case TemplateToken::End:
             case TemplateToken::Map:
                 return false;
             case TemplateToken::Title:
             {
                 utfstring title;
                 if (GetTitle(title))
                     out << title;
                 break;
             }
             case TemplateToken::Version:
                 out << AppGetProductId();
                 break;
             case TemplateToken::Meta:
                 if (fullPage)
                     out << "<meta http-equiv='X-UA-Compatible' content='IE=5' >";
                 // Depends on the setting alone, so pages that are not full get this line too.
                 if (g_thePrefs.m_noFollowMaps.m_value)
                     out << "<meta name='robots' content='noindex, nofollow' >";
                 break;
             case TemplateToken::Preamble:
                 if (fullPage)
                     out << "<!-- site map -->";
                 break;
             case TemplateToken::Css:
                 out << m_css;
                 break;
             case TemplateToken::LineBreak:
                 out << '\n';
                 break;
             default:
                 out.write(text, static_cast<std::streamsize>(length));
                 break;
             }
             return true;
         });
}

void CTemplateFile::OutputFooter(std::ostream& out)
{
    if (!Rewind())
        throw new CError(kErrNewerOrCorrupt, __FILE__, __LINE__);
    bool afterMarker = false;
    Scan(m_file,
         [&](int token, const char* text, size_t length)
         {
             if (token == TemplateToken::End)
                 return false;
             if (!afterMarker)
             {
                 // The marker is swallowed here and copying starts with the token after it.
                 afterMarker = token == TemplateToken::Map;
                 return true;
             }
             utfstring title;
             // Only titles, versions and line breaks are replaced after the marker. Other tokens
             // go out as their own bytes, as does a title marker when no crawl is loaded.
             if (token == TemplateToken::Title && GetTitle(title))
                 out << title;
             else if (token == TemplateToken::Version)
                 out << AppGetProductId();
             else if (token == TemplateToken::LineBreak)
                 out << '\n';
             else
                 out.write(text, static_cast<std::streamsize>(length));
             return true;
         });
}
