/*
 * Decides how a page is to be parsed and builds the OpenSP run's settings from that. The facts are
 * first copied out of the page under the web's lock; the later steps work on that copy and on the
 * page's file, so they need neither the page nor the lock.
 */
#include "Checking/HtmlPageFacts.h"

#include "Checking/HtmlValidator.h"
#include "Checking/ParserEncoding.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/Text/AsciiCase.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace
{

bool Contains(const utfstring& text, const char* part)
{
    return text.find(part) != utfstring::npos;
}

// An iframe srcdoc document is an HTML document in no-quirks mode
// (HTML Standard, 4.8.5 "The iframe element": "iframe srcdoc document"),
// as if it began with this declaration.
constexpr const char* kSrcdocDocType = "<!DOCTYPE html>";

// Whether the file's text starts, after a byte order mark and white space,
// with a document type declaration.
bool StartsWithDocType(const std::string& file)
{
    // A file that cannot be read leaves the text empty and counts as having no declaration. Only
    // the first 511 bytes are looked at, so a declaration behind more white space than that is not
    // found.
    std::ifstream in(file, std::ios::binary);
    char buffer[512] = {};
    in.read(buffer, sizeof buffer - 1);
    std::string_view text(buffer, static_cast<size_t>(in.gcount()));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n' || text.front() == '\f'))
        text.remove_prefix(1);
    utfstring start(text.substr(0, 9));
    LowerAsciiInPlace(start);
    return start == "<!doctype";
}

} // namespace

CHtmlPageFacts ReadHtmlPageFacts(const CPage& page)
{
    CHtmlPageFacts facts;
    // Held until the function returns, so that all the facts are read under one lock.
    CCriticalSectionLock hold(g_theWeb.GetLock());
    facts.m_docType = *page.m_docType;
    facts.m_mimeType = page.m_headers.m_mimeType;
    facts.m_charset = page.m_headers.m_charset;
    facts.m_xmlDeclared = page.TestFlag(PageFlag::XmlDeclaration);
    facts.m_srcDoc = page.m_link && page.m_link->m_type == CLink::typeSrcDoc;
    return facts;
}

// An XML declaration makes the page XML unless its document type names an HTML DTD. "-//W3C//DTD
// HTML 4.01//EN" therefore stays SGML, while "DTD XHTML 1.0" does not contain "DTD HTML" and is
// XML. Without the declaration, the document type or the MIME type must name an XML format.
bool IsXmlPage(const CHtmlPageFacts& facts)
{
    if (facts.m_xmlDeclared)
        return !Contains(facts.m_docType, "DTD HTML");
    for (const char* kind : {"XHTML", "MathML", "SVG", "SMIL"})
        if (Contains(facts.m_docType, kind))
            return true;
    for (const char* type : {"application/xhtml+xml", "application/xml", "text/xml", "text/xhtml"})
        if (Contains(facts.m_mimeType, type))
            return true;
    return false;
}

// Empty means that nothing is put before the page: it is no srcdoc document, or it brings its own
// declaration, which a second one would precede.
std::string GetImpliedDocType(const CHtmlPageFacts& facts, const std::string& file)
{
    if (!facts.m_srcDoc)
        return {};
    return StartsWithDocType(file) ? std::string() : std::string(kSrcdocDocType);
}

COpenSpRunSettings MakeHtmlValidationSettings(const CHtmlPageFacts& facts, const std::string& file,
                                              const std::string& schemasFolder, const std::string& workFolder)
{
    const bool xml = IsXmlPage(facts);
    COpenSpRunSettings settings;
    settings.m_catalog = schemasFolder + (xml ? "sgml-lib/xml.soc" : "sgml-lib/sgml.soc");
    settings.m_xml = xml;
    settings.m_encoding = GetParserEncoding(facts.m_charset);
    settings.m_workFolder = workFolder;
    settings.m_timeLimit = CHtmlValidator::kTimeLimit;
    std::error_code ignored;
    const uintmax_t size = std::filesystem::file_size(file, ignored);
    // The limit grows with the file: 1,000 bytes add 8,000 to the fixed allowance. On failure
    // file_size returns the largest value, so the error is tested and the allowance stands alone.
    settings.m_expansionLimit =
        CHtmlValidator::kExpansionAllowance + (ignored ? 0 : 8 * static_cast<uint64_t>(size));
    settings.m_prefix = GetImpliedDocType(facts, file);
    return settings;
}
