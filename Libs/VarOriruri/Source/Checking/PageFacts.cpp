// The page facts: what the crawl knows of a page, written on the root of its
// annotated copy for the rules and the reports, in a fixed order.
#include "Checking/Validator.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/TimeTicks.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>

namespace
{

// The document type declaration on one line: line breaks and tabs become
// spaces, runs of spaces one space.
utfstring OneLineDocType(const utfstring& declaration)
{
    utfstring text;
    for (char c : declaration)
    {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
        // Breaks are spaces by now, so "\r\n" or a break with indentation leaves one space. A
        // single space at the start or the end stays.
        if (c == ' ' && !text.empty() && text.back() == ' ')
            continue;
        text += c;
    }
    return text;
}

utfstring DocumentVersion(const utfstring& docType)
{
    // Upper-cased on a copy, so that the search finds the names in whatever case the page wrote
    // them.
    utfstring upper = docType;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const struct
    {
        const char* found;
        const char* version;
    } versions[] = {
        {"DTD XHTML 1.1", "XHTML 1.1"}, {"DTD XHTML 1.0", "XHTML 1.0"}, {"DTD HTML 4.0", "HTML 4.0"},
        {"DTD HTML 3.2", "HTML 3.2"},   {"DTD HTML 2.0", "HTML 2.0"},
    };
    // The first entry found wins. The search is for a part of the text, so "DTD HTML 4.01" also
    // matches the 4.0 entry and is given as "HTML 4.0". A type with none of these names, such as a
    // bare "html", gives "unknown".
    for (const auto& entry : versions)
        if (upper.find(entry.found) != utfstring::npos)
            return entry.version;
    return "unknown";
}

// At most the bytes given, ending on a whole UTF-8 character.
utfstring CutUtf8(const utfstring& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than the
    // limit. If it continues a character, end goes back to that character's first byte, which then
    // drops out whole: "aé" (3 bytes) cut to 2 gives "a".
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The cookies' names and values: the text before each cookie's first ";"
// (all but the last character of one without), at most 30 bytes, each
// followed by a space.
utfstring CookieNames(const std::vector<utfstring>& cookies)
{
    utfstring names;
    for (const utfstring& cookie : cookies)
    {
        const size_t semicolon = cookie.find(';');
        // "sid=1; Path=/" gives "sid=1". The test for an empty cookie keeps size() - 1 from
        // wrapping around to a huge length.
        const utfstring pair = semicolon != utfstring::npos
                                   ? cookie.substr(0, semicolon)
                                   : cookie.substr(0, cookie.empty() ? 0 : cookie.size() - 1);
        names += CutUtf8(pair, 30) + ' ';
    }
    // Each cookie adds at least its space, so names is empty only when there are no cookies.
    return names.empty() ? "Used in JavaScript" : names;
}

int64_t MaxReadingEase(int64_t minReadingAge)
{
    // The limit falls as the age rises: 7 gives 65, 8 to 12 give 40, and 13 gives 0.
    if (minReadingAge < 8)
        return 65;
    return minReadingAge <= 12 ? 40 : 0;
}

bool IsAsciiPunctuation(char c)
{
    // Bytes of multi-byte UTF-8 characters fail this range whether char is signed or not, so
    // replacing punctuation does not damage them.
    return c > ' ' && c < 0x7F &&
           !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

// Moves the holder's attributes, in their order, after the element's own.
void MoveAttributes(xmlNode& holder, const CXmlElement& element)
{
    // The attributes are relinked, not copied. Names are not compared, so the caller must make
    // sure that the element has none of them yet; AnnotateAhead does this before it keeps a
    // holder.
    xmlNodePtr target = element.GetElement();
    if (!target || !holder.properties)
        return;
    xmlAttrPtr last = target->properties;
    while (last && last->next)
        last = last->next;
    // Each attribute must point to its new element, because libxml2 finds the owner through
    // parent.
    for (xmlAttrPtr attribute = holder.properties; attribute; attribute = attribute->next)
        attribute->parent = target;
    if (last)
    {
        last->next = holder.properties;
        holder.properties->prev = last;
    }
    else
        target->properties = holder.properties;
    // The holder must let go of the list; otherwise freeing it would free attributes that now
    // belong to the element.
    holder.properties = nullptr;
}

} // namespace

void CValidator::AnnotateDocument(CXmlElement& root)
{
    CPage* page = m_page;
    if (!page || !root.IsElement())
        return;
    // Held to the end of the method, since the page, its link, its site and the sites' page groups
    // are read all the way through.
    CCriticalSectionLock hold(g_theWeb.GetLock());
    CPageFilter* filter = GetPageFilter();
    // The names are ASCII: they go to the page filter and to libxml2 as
    // they are. Texts enter the filter with their values, numbers by name.
    xmlNodePtr const element = root.GetElement();
    const auto setText = [&](const char* name, const utfstring& value)
    {
        if (filter)
            filter->EnterAttribute(name, value);
        // xmlSetProp replaces the value of an attribute that is already there, so a name is not
        // doubled on the root.
        xmlSetProp(element, reinterpret_cast<const xmlChar*>(name),
                   reinterpret_cast<const xmlChar*>(value.c_str()));
    };
    const auto setNumber = [&](const char* name, int64_t value)
    {
        if (filter)
            filter->EnterAttributeName(name);
        root.SetAttributeLong(name, value);
    };
    // Addresses and the document type enter the filter and are set as they are.
    const auto setDirect = setText;

    const CLink* link = page->m_link.get();
    const CPageHeaders& headers = page->m_headers;
    CSite* site = page->m_site;
    const bool onStartSite = site && site == g_theWeb.GetStartSite();
    const utfstring docType = OneLineDocType(*page->m_docType);

    setNumber("qvx-app-build", AppGetBuild());
    setDirect("qvx-doctype", docType);
    // Without a link the addresses are written as empty text, so the attributes are there in
    // either case.
    setDirect("qvx-fullurl", link ? link->Url() : utfstring());
    setDirect("qvx-alias-url", link ? link->AliasUrl() : utfstring());
    setDirect("qvx-original-url", link ? link->RawUrl() : utfstring());
    setDirect("qvx-host-name", link ? link->GetHost() : utfstring());
    setNumber("qvx-onsite-links-in", static_cast<int64_t>(page->GetLinksIn().size()));
    setNumber("qvx-offsite-links-out", page->CountLinksOut(1, 4));
    setNumber("qvx-onsite-links-out", page->CountLinksOut(1, 3));
    setNumber("qvx-page-depth", page->m_depth);
    setNumber("qvx-click-depth", page->GetMinLinkInDepth());
    setText("qvx-mime-type", headers.m_mimeType);
    setText("qvx-expected-mime-type", page->m_expectedMimeType->empty() ? "*/*" : *page->m_expectedMimeType);
    setText("qvx-type", GetType());
    setNumber("qvx-has-cookies", headers.m_cookies.empty() ? 0 : 1);
    setText("qvx-cookie-names", CookieNames(headers.m_cookies));
    // Whole seconds, with the rest dropped: 1999 ms gives 1.
    setNumber("qvx-download-secs", headers.m_downloadMs / 1000);
    setNumber("qvx-link-type", link ? link->m_type : 0);
    setNumber("qvx-parsing-aborted", m_mode);
    setNumber("qvx-on-start-site", onStartSite ? 1 : 0);
    setNumber("qvx-max-page-count", g_thePrefs.m_maxPageCount.m_value);
    setNumber("qvx-max-page-weight", g_thePrefs.m_maxPageWeight.m_value);
    setNumber("qvx-min-reading-age", g_thePrefs.m_minReadingAge.m_value);
    setNumber("qvx-parse-javascript", g_thePrefs.m_useJavaScript.m_value);
    setNumber("qvx-max-reading-ease", MaxReadingEase(g_thePrefs.m_minReadingAge.m_value));
    setNumber("qvx-is-offsite", link && link->m_dest == 4 ? 1 : 0);
    setText("qvx-last-modified", FormatHttpDate(headers.m_lastModified));
    setNumber("qvx-last-modified-timestamp", static_cast<int64_t>(headers.m_lastModified));
    setNumber("qvx-default-font-size", 12);
    setNumber("qvx-default-font-weight", 400);
    // When style sheets are off the attribute is left out, not set to 0, so a reader has to test
    // whether it exists.
    if (GetStyleContext() && GetStyleContext()->styleSheetsEnabled)
        setNumber("qvx-css-enabled", 1);
    if (!g_thePrefs.m_spellingLanguage.m_value.empty())
        setText("qvx-spelling-language", OsToUtf8(g_thePrefs.m_spellingLanguage.m_value));
    // onStartSite implies a site, so the pointer needs no test of its own here.
    if (onStartSite)
        setNumber("qvx-num-onsite-pages-found", site->CountPagesByLinkKind(9));
    setText("qvx-docversion", DocumentVersion(docType));
    setText("qvx-charset", headers.m_charset.empty() ? "iso-8859-1" : headers.m_charset);
    if (site)
    {
        const CSite::TitleGroup& group = site->FindSameTitlePages(page);
        // Counts the group's first page, if there is one, and the others: a first page with two
        // others gives 3. The first page's address and length are written only for a count above
        // 1, that is, when the title is really shared.
        const int64_t count = (group.first ? 1 : 0) + static_cast<int64_t>(group.others.size());
        setNumber("qvx-duplicate-title-count", count);
        if (group.first && count > 1)
        {
            const CPage* first = group.first;
            setText("qvx-duplicate-title-fullurl", first->Url());
            // A content length of 0 counts as not given, and the bytes received stand in for it.
            // The page's own length below follows the same rule.
            const int64_t length = first->m_headers.m_contentLength ? first->m_headers.m_contentLength
                                                                    : first->m_headers.m_bytesReceived;
            setNumber("qvx-duplicate-content-length", length);
        }
        setNumber("qvx-server-ignores-case", site->m_ignoreCase ? 1 : 0);
    }

    const int32_t status = page->GetStatus();
    // 200 to 399 and 1000 to 1003 count as success and are written as 200 with "OK"; 1004 is taken
    // out again. So 304 becomes 200, while 404 and 1004 keep their number and the status text of
    // the headers.
    const bool success =
        ((status >= 200 && status <= 399) || (status >= 1000 && status <= 1004)) && status != 1004;
    setNumber("qvx-http-status", success ? 200 : status);
    setText("qvx-http-status-text", success || status == 200 ? "OK" : headers.m_statusText);
    if (const char* referrer = page->GetReferrerUrl())
        setText("qvx-http-referrer", referrer);

    // Facts made by AnnotateAhead are moved in at the very place where they would be written now,
    // so the order of the attributes is the same either way.
    if (m_textFactsAhead)
        MoveAttributes(*m_textFactsAhead, root);
    else
        WriteTextFacts(root);
    setNumber("qvx-content-length",
              headers.m_contentLength ? headers.m_contentLength : headers.m_bytesReceived);
    setNumber("qvx-uncompressed-length", headers.m_bytesReceived);

    // Headers written ahead are already in the document; writing them again would double the
    // element.
    if (!m_headersAhead)
        WriteResponseHeaders(headers.m_headers);

    if (!page->m_dataXml.empty())
    {
        try
        {
            GetDocument().AppendXml(root, page->m_dataXml);
        }
        catch (CError* error)
        {
            // A lack of memory is passed on to the caller, who then owns the error. Other errors
            // of the import are logged and released here, and the annotation goes on without the
            // imported data.
            if (dynamic_cast<CMemFullError*>(error))
                throw;
            g_theLog.Log(kLogError, "CValidator::AnnotateDocument: imported data of %hs not readable\n",
                         page->Url().c_str());
            CError::Release(error);
        }
    }
    OutputIssueCounts();
}

void CValidator::WriteTextFacts(const CXmlElement& element)
{
    // Reads only the text analysis and the preferences, and writes to whatever element it is
    // given: the root itself, or the loose holder of AnnotateAhead. The text analysis must
    // therefore be complete before the call.
    const CTextAnalysis& text = m_textAnalysis;
    const auto setNumber = [&](const OsString& name, int64_t value)
    { SetElementAttributeLong(element, name, value); };
    const std::vector<CFrequentWord> frequent = text.GetMostFrequentWords(4);
    for (size_t i = 0; i < frequent.size(); ++i)
    {
        // The attribute names count from 1. With fewer than four words the remaining numbers are
        // simply not written.
        const int n = static_cast<int>(i + 1);
        const int32_t raw = text.GetRawTokenCount();
        SetElementAttributeW(element, FormatStringW(L"qvx-most-frequent-word%d", n), frequent[i].word);
        setNumber(FormatStringW(L"qvx-most-frequent-word%d-count", n), frequent[i].count);
        // A whole percentage of the raw words, rounded down: 3 of 40 gives 7. The count is widened
        // before the multiplication so that it cannot overflow, and a page without words gives 0
        // instead of a division by zero.
        setNumber(FormatStringW(L"qvx-most-frequent-word%d-ratio", n),
                  raw > 0 ? static_cast<int64_t>(frequent[i].count) * 100 / raw : 0);
    }
    const auto writePhrases = [&](const std::vector<utfstring>& phrases, const wchar_t* format, bool plain)
    {
        for (size_t i = 0; i < phrases.size(); ++i)
        {
            utfstring phrase = ToLowerAscii(phrases[i]);
            // Each mark becomes a space of its own and runs are not joined: "C++ tips" gives "c"
            // and "tips" with three spaces between them.
            if (plain)
                for (char& c : phrase)
                    if (IsAsciiPunctuation(c))
                        c = ' ';
            SetElementAttributeUtf8(element, FormatStringW(format, static_cast<int>(i + 1)), phrase);
        }
    };
    // Only the key phrases lose their punctuation; the other two lists keep it and are just
    // lower-cased.
    writePhrases(g_thePrefs.m_seoKeywords.m_value, L"qvx-key-phrase%d", true);
    writePhrases(g_thePrefs.m_errKeywords.m_value, L"qvx-err-phrase%d", false);
    writePhrases(g_thePrefs.m_requiredKeywords.m_value, L"qvx-required-phrase%d", false);

    setNumber(L"qvx-longest-paragraph", text.GetLongestParagraph());
    setNumber(L"qvx-longest-sentence", text.GetLongestSentence());
    setNumber(L"qvx-longest-word", text.GetLongestWord());
    setNumber(L"qvx-sentence-count", text.GetSentenceCount());
    setNumber(L"qvx-syllable-count", text.GetSyllableCount());
    setNumber(L"qvx-raw-word-count", text.GetRawTokenCount());
    setNumber(L"qvx-word-count", text.GetWordCount());
    setNumber(L"qvx-proper-noun-count", text.GetProperNounCount());
    // The casts cut the fraction off toward zero: 64.9 gives 64.
    setNumber(L"qvx-flesch-reading-ease", static_cast<int64_t>(text.FleschReadingEase()));
    setNumber(L"qvx-gunning-fog", static_cast<int64_t>(text.GunningFog().index));
}

void CValidator::WriteResponseHeaders(const std::map<utfstring, utfstring>& headers)
{
    // Under the current node: the root once the type validator closed what
    // it opened.
    StartElement(L"qvx-http-headers", 1, 1, 0, 0);
    // The map is sorted by name, so the order is that of the names and not the order in which the
    // server sent them. Without headers the outer element is still written, empty.
    for (const auto& [name, value] : headers)
    {
        StartElement(L"qvx-http-header", 1, 1, 0, 0);
        SetAttributeUtf8(L"name", name);
        SetAttributeUtf8(L"value", value);
        EndElement(0, 0, 0);
    }
    // Closes the outer element, which makes the node that was current before the call current
    // again; each StartElement here needs its EndElement.
    EndElement(0, 0, 0);
}

// Does two parts of AnnotateDocument's work early: the text facts go to a loose holder and the
// headers straight into the document. The headers are passed in, so this method does not touch the
// page or take the web's lock itself.
void CValidator::AnnotateAhead(const std::map<utfstring, utfstring>& responseHeaders)
{
    // Results of an earlier call go first, so that they are not mixed with the new ones.
    DropAnnotationAhead();
    const CXmlElement root(m_document);
    if (!root.IsElement())
        return;
    // Made for the same document, so its attributes can later be linked into the root as they are.
    // The holder is not put into the tree, and the unique_ptr frees it on every early return.
    std::unique_ptr<xmlNode, CNodeFree> holder(
        xmlNewDocNode(m_document.GetDoc(), nullptr, reinterpret_cast<const xmlChar*>("doc"), nullptr));
    if (!holder)
        return;
    WriteTextFacts(CXmlElement::FromNode(CXmlNode(holder.get())));
    // Moved onto the root, an attribute it has already would be there twice:
    // the close writes them then (the page filter has their keys already).
    for (const xmlAttr* attribute = holder->properties; attribute; attribute = attribute->next)
        if (xmlHasProp(root.GetElement(), attribute->name))
            return;
    // Kept off the root until the close, because AnnotateDocument sets other attributes before
    // these and their order must hold.
    m_textFactsAhead = std::move(holder);
    // In the text analysis after the facts it gave, as in the close.
    WriteResponseHeaders(responseHeaders);
    // Set only once the headers are written, as it makes AnnotateDocument skip them. The early
    // returns above do not get here, and the close then does the work itself.
    m_headersAhead = true;
}
