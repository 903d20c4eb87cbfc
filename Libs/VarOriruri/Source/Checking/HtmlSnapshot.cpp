// The rendered-DOM snapshot: the test whether a page needs rendering, the
// snapshot script, and storing a web view's document as the page's
// rendered-DOM file through tidy-html5.
#include "Checking/HtmlSnapshot.h"

#include "Checking/Validator.h"
#include "Checking/XmlTreeWalk.h"
#include "Crawl/LinkText.h"
#include "Crawl/Page.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "WebAccess/Http/BrowserControl.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <cstring>
#include <memory>
#include <utility>

namespace
{

utfstring PageAddress(const CValidator& checker)
{
    CPage* const page = checker.GetPage();
    if (!page)
        return {};
    CCriticalSectionLock hold(g_theWeb.GetLock());
    return page->Url();
}

// tidy cannot go on after an allocation failed; the engine's out-of-memory
// error unwinds out of it.
[[noreturn]] void TIDY_CALL ThrowOnTidyPanic(ctmbstr)
{
    throw CMemFullError::GetSafeError();
}

struct TidyDocRelease
{
    void operator()(TidyDoc document) const { tidyRelease(document); }
};
using TidyDocPtr = std::unique_ptr<std::remove_pointer_t<TidyDoc>, TidyDocRelease>;

struct TidyBufferHolder
{
    TidyBuffer buffer;
    TidyBufferHolder() { tidyBufInit(&buffer); }
    ~TidyBufferHolder() { tidyBufFree(&buffer); }
    TidyBufferHolder(const TidyBufferHolder&) = delete;
    TidyBufferHolder& operator=(const TidyBufferHolder&) = delete;
};

// The options that keep tidy from changing what the page's scripts made: it
// only mends the markup and indents it.
constexpr std::pair<const char*, const char*> kTidyOptions[] = {
    {"char-encoding", "utf8"},
    {"tidy-mark", "no"},
    {"show-errors", "0"},
    {"fix-backslash", "no"},
    {"fix-bad-comments", "no"},
    {"fix-uri", "no"},
    {"drop-empty-elements", "no"},
    {"drop-empty-paras", "no"},
    {"drop-proprietary-attributes", "no"},
    {"merge-divs", "no"},
    {"merge-emphasis", "no"},
    {"merge-spans", "no"},
    {"fix-style-tags", "no"},
    {"skip-nested", "no"},
    {"omit-optional-tags", "no"},
    {"clean", "no"},
    {"bare", "no"},
    {"logical-emphasis", "no"},
    {"literal-attributes", "yes"},
    {"join-classes", "no"},
    {"join-styles", "no"},
    {"hide-comments", "no"},
    {"gdoc", "no"},
    {"word-2000", "no"},
    {"coerce-endtags", "no"},
    {"repeated-attributes", "keep-first"},
    {"enclose-block-text", "no"},
    {"enclose-text", "no"},
    {"decorate-inferred-ul", "no"},
    {"custom-tags", "blocklevel"},
    {"force-output", "yes"},
    {"break-before-br", "yes"},
    {"indent", "yes"},
    {"indent-spaces", "1"},
    {"tab-size", "2"},
    {"wrap", "200"},
};

bool WriteWhole(const OsString& path, const void* data, size_t size)
{
    CReplacingFile file;
    int error = file.Create(path);
    if (error == 0)
        error = file.Write(data, size);
    if (error == 0)
        error = file.Commit();
    if (error != 0)
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), error);
    return error == 0;
}

} // namespace

CHtmlSnapshot::CHtmlSnapshot(bool hasDom, utfstring domText, CValidator* checker)
    : m_hasDom(hasDom), m_domText(std::move(domText)), m_checker(checker)
{
}

bool CHtmlSnapshot::CopyHasScripts(const CValidator& checker)
{
    if (const std::optional<bool> known = checker.GetCopyHasScripts())
        return *known;
    return DocumentHasScripts(checker.GetDocument());
}

bool CHtmlSnapshot::DocumentHasScripts(const CXmlDoc& copy)
{
    // What "/doc//*[translate(local-name(), 'SCRIPT', 'script') = 'script'
    // or @onload or @onclick or @ONLOAD or @ONCLICK]" selects, found by a
    // walk of the tree: the query cost as much as the rest of the check.
    const xmlDocPtr document = copy.GetDoc();
    const xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    if (!root || root->ns || std::strcmp(reinterpret_cast<const char*>(root->name), "doc") != 0)
        return false;
    const auto isScripted = [](xmlNodePtr element)
    {
        if (EqualsIgnoringAsciiCase(reinterpret_cast<const char*>(element->name), "script"))
            return true;
        for (const char* name : {"onload", "onclick", "ONLOAD", "ONCLICK"})
            if (FindUnprefixedAttribute(element, name))
                return true;
        return false;
    };
    // Every element below the root, in document order.
    for (xmlNodePtr node = root->children; node; node = NextInDocumentOrder(node, root))
        if (node->type == XML_ELEMENT_NODE && isScripted(node))
            return true;
    return false;
}

bool CHtmlSnapshot::GetDomSnapshot()
{
    if (!m_checker || !m_checker->GetPage())
        return false;
    const utfstring address = PageAddress(*m_checker);
    g_theLog.Log(kLogTrace, "CHtmlSnapshot::GetDomSnapshot: IN %hs\n", RedactUrlForLog(address).c_str());
    m_pageHasScripts = CopyHasScripts(*m_checker);
    bool stored = false;
    if (m_hasDom && m_pageHasScripts)
    {
        const utfstring html = GetHtml();
        if (!html.empty() && html.size() <= kMaxDomSnapshotBytes)
        {
            const OsString path = CBrowserControl::GetLocalFile(m_checker->GetPage(), 2);
            stored = !path.empty() && SaveTidiedDom(html, path);
        }
    }
    g_theLog.Log(kLogTrace, "CHtmlSnapshot::GetDomSnapshot bGotSnapshot=%d OUT\n", stored ? 1 : 0);
    return stored;
}

bool CHtmlSnapshot::SaveTidiedDom(const utfstring& text, const OsString& path)
{
    // tidy reads a C string: a text with a NUL in it is stored as it came.
    if (text.find('\0') != utfstring::npos)
        return WriteWhole(path, text.data(), text.size());
    tidySetPanicCall(ThrowOnTidyPanic);
    const TidyDocPtr document(tidyCreate());
    if (!document)
        throw CMemFullError::GetSafeError();
    // tidy's report goes to a buffer of its own, never to the terminal.
    TidyBufferHolder report;
    tidySetErrorBuffer(document.get(), &report.buffer);
    for (const auto& [name, value] : kTidyOptions)
        if (!tidyOptParseValue(document.get(), name, value))
            g_theLog.Log(kLogError, "CHtmlSnapshot::SaveTidiedDom: tidy refuses %s=%s\n", name, value);

    const int parsed = tidyParseString(document.get(), text.c_str());
    if (parsed < 0 || tidyErrorCount(document.get()) > 0)
        return WriteWhole(path, text.data(), text.size());

    TidyBufferHolder output;
    if (tidySaveBuffer(document.get(), &output.buffer) < 0)
        return WriteWhole(path, text.data(), text.size());
    return WriteWhole(path, output.buffer.bp, output.buffer.size);
}

utfstring CWebViewHtmlSnapshot::GetHtml() const
{
    // The declaration as the page's copy carries it from the download.
    utfstring docType;
    if (Checker())
        docType = Checker()->GetDocument().SelectSingleNode(L"/doc/@qvx-doctype").GetText();
    if (!docType.empty())
        docType += "\r\n";
    return docType + DomText();
}

bool PageNeedsRendering(const CValidator* checker)
{
    if (!checker || !checker->GetPage())
        return false;
    // 1. A script-routing address: the scripts make the page.
    if (IsJavaScriptRoutingUrl(PageAddress(*checker)))
        return true;
    const CXmlDoc& copy = checker->GetDocument();
    // 2. A body with nothing but the site container in it.
    if (copy.SelectSingleNode(L"/doc/html/body/*[ not(@id='SITE_CONTAINER') ]").IsEmpty())
        return true;
    // 3. Elements bound to a script's data.
    if (!copy.SelectSingleNode(L"/doc/html/body//*[ @data-bind ]").IsEmpty())
        return true;
    // 4. Scripts that load later or write markup, other than jQuery and the
    //    analytics script.
    static const OsString kLoadsOrWrites =
        L"/doc/html//script[ not( contains( translate( @src, 'JQUERY', 'jquery' ), 'jquery' ) ) and "
        L"not( contains( translate( @src, 'GOOGLE-ANALYTICS.COM', 'google-analytics.com' ), "
        L"'google-analytics.com' ) ) and "
        L"not( contains( translate( ., 'GOOGLE-ANALYTICS.COM', 'google-analytics.com' ), "
        L"'google-analytics.com' ) ) and "
        L"( @async or @src or "
        L"contains( translate( ., 'SETIMOUTINERHLXQ', 'setimoutinerhlxq' ), 'settimeout' ) or "
        L"contains( translate( ., 'SETIMOUTINERHLXQ', 'setimoutinerhlxq' ), 'innerhtml' ) or "
        L"contains( translate( ., 'SETIMOUTINERHLXQ', 'setimoutinerhlxq' ), 'outerhtml' ) or "
        L"contains( translate( ., 'SETIMOUTINERHLXQ', 'setimoutinerhlxq' ), 'xmlhttprequest' ) ) ]";
    return !copy.SelectSingleNode(kLoadsOrWrites).IsEmpty();
}

const utfstring& GetDomSnapshotScript()
{
    static const utfstring script =
        "for (let el of document.getElementsByTagName('*')) {  if (el.shadowRoot) {  el.setAttribute( "
        "'qvx-shadow-host', '' );  el.innerHTML = '<qvx-shadow-root>' + el.shadowRoot.innerHTML + "
        "'</qvx-shadow-root>' + el.innerHTML; } } document.querySelectorAll('head audio').forEach(e => "
        "e.remove());document.documentElement.outerHTML;";
    return script;
}
