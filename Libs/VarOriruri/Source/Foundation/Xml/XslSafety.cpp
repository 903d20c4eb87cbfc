/*
 * Keeps XSLT work off the network, limits which files a template may read, and gathers libxslt's
 * messages. PrepareXsltSafety installs the process-wide loader and message handler, and has to run
 * before compiling or transforming. While a stylesheet compiles, the loader notes a refused
 * address per thread and CXsltMessages collects the messages. During a transformation,
 * CXsltTransformGuard hooks into its context, where the security checks call Record to keep the
 * first refusal. The callbacks report by return value and stored state, and the C++ side turns
 * that into errors later.
 */
#include "Foundation/Xml/XslSafety.h"

#include "Foundation/LogContext.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/SettingsAccess.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace
{

// The innermost live collector on this thread; each collector remembers the one before it, which
// makes a stack.
thread_local CXsltMessages* t_messages = nullptr;

xsltDocLoaderFunc g_libraryLoader = nullptr;

// The loader is called from C code and can only return a document or null, so the first refused
// address waits here for TakeRefusedNetworkLoad.
thread_local std::string t_refusedNetworkLoad;

bool IsNetworkAddress(const char* uri)
{
    if (!uri)
        return false;
    const std::string_view text(uri);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.substr(colon, 3) != "://")
        return false;
    return ToLowerAscii(text.substr(0, colon)) != "file";
}

// libxslt's own loader, never allowed onto the network.
xmlDocPtr LoadWithoutNetwork(const xmlChar* uri, xmlDictPtr dict, int options, void* context,
                             xsltLoadType type)
{
    const char* text = reinterpret_cast<const char*>(uri);
    if (IsNetworkAddress(text))
    {
        g_theLog.Log(kLogError, "XSLT: refused access to %hs\n", text);
        if (t_refusedNetworkLoad.empty())
            t_refusedNetworkLoad = text;
        return nullptr;
    }
    // Adds the no-network option to the caller's options, so the parser also refuses network
    // addresses that turn up inside the loaded document.
    return g_libraryLoader ? g_libraryLoader(uri, dict, options | XML_PARSE_NONET, context, type) : nullptr;
}

// The folder of the template a transformation runs, from the address it was
// loaded from; empty when it was not loaded from a file.
std::string TemplateFolder(xsltTransformContextPtr context)
{
    if (!context || !context->style || !context->style->doc || !context->style->doc->URL)
        return std::string();
    std::string location = reinterpret_cast<const char*>(context->style->doc->URL);
    if (location.compare(0, 7, "file://") == 0)
    {
        if (char* path = xmlURIUnescapeString(location.c_str() + 7, 0, nullptr))
        {
            location = path;
            xmlFree(path);
        }
    }
    const size_t slash = location.rfind('/');
    return slash == std::string::npos ? std::string() : location.substr(0, slash + 1);
}

std::string FormatMessage(const char* format, va_list args)
{
    char buffer[1024];
    // vsnprintf returns the length the whole text would have had, not what was stored. A text of
    // 3000 characters is therefore cut to the 1023 that fit before the terminator.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length <= 0)
        return std::string();
    return std::string(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
}

// libxslt writes one message in pieces; a line end completes it.
bool TakeLine(std::string& pending, std::string& line)
{
    const size_t end = pending.find('\n');
    if (end == std::string::npos)
        return false;
    // From "ab\ncd" the line is "ab" and "cd" stays pending until a later piece brings its line
    // end.
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

// One handler serves all threads, so the thread's own collector decides where the text goes;
// without one, each piece is logged as it comes.
void GenericMessage(void*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    if (t_messages)
        t_messages->Add(text);
    else if (!text.empty())
        g_theLog.Log(kLogError, "XSLT: %hs", text.c_str());
}

} // namespace

CXslAccessRefusedError::CXslAccessRefusedError(XslRefusal refusal, utfstring target, long code,
                                               const char* file, int line)
    : CXslTransformError(code, file, line), m_refusal(refusal), m_target(std::move(target))
{
}

size_t CXslAccessRefusedError::GetMessage(wchar_t* buffer, size_t size) const
{
    const wchar_t* what = L"use";
    switch (m_refusal)
    {
    case XslRefusal::WriteFile:
        what = L"write the file";
        break;
    case XslRefusal::ReadFile:
        what = L"read the file";
        break;
    case XslRefusal::CreateFolder:
        what = L"create the folder";
        break;
    case XslRefusal::ReadNetwork:
        what = L"read from the network address";
        break;
    case XslRefusal::WriteNetwork:
        what = L"write to the network address";
        break;
    case XslRefusal::None:
        break;
    }
    const OsString text = OsString(L"The XSL template tried to ") + what + L" \"" + Utf8ToOs(m_target) +
                          L"\". Templates may only produce their one result, so nothing was written.\n";
    if (!buffer || size == 0)
        return 0;
    // Leaves room for the terminator: a buffer of 10 receives at most 9 characters, and the
    // returned count leaves the terminator out.
    const size_t count = std::min(text.size(), size - 1);
    text.copy(buffer, count);
    buffer[count] = 0;
    return count;
}

// Swapping with an empty string hands over the address and clears the record in one step, so a
// refusal is reported once.
std::string TakeRefusedNetworkLoad()
{
    std::string refused;
    refused.swap(t_refusedNetworkLoad);
    return refused;
}

void PrepareXsltSafety()
{
    static std::once_flag once;
    // A second run would save LoadWithoutNetwork as the library's loader, and it would then call
    // itself without end.
    std::call_once(once,
                   []
                   {
                       g_libraryLoader = xsltDocDefaultLoader;
                       xsltSetLoaderFunc(LoadWithoutNetwork);
                       xsltSetGenericErrorFunc(nullptr, GenericMessage);
                   });
}

// The context must outlive the guard, because the destructor writes to it. With a null context the
// guard does nothing.
CXsltTransformGuard::CXsltTransformGuard(xsltTransformContextPtr context) : m_context(context)
{
    if (!m_context)
        return;
    // The security checks receive the context but not the guard, so Record finds its way back
    // through this pointer.
    m_context->_private = this;
    xsltSetTransformErrorFunc(m_context, this, Collect);
    xsltSetCtxtParseOptions(m_context, XSLT_PARSE_OPTIONS | XML_PARSE_NONET);
    m_prefs = xsltNewSecurityPrefs();
    if (m_prefs)
    {
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_WRITE_FILE, RefuseWriteFile);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_READ_FILE, CheckReadFile);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_CREATE_DIRECTORY, RefuseCreateFolder);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_READ_NETWORK, RefuseReadNetwork);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_WRITE_NETWORK, RefuseWriteNetwork);
        xsltSetCtxtSecurityPrefs(m_prefs, m_context);
    }
}

CXsltTransformGuard::~CXsltTransformGuard()
{
    if (m_context)
    {
        // The context only borrows the preferences, so it is detached from them before they are
        // freed below.
        m_context->sec = nullptr;
        m_context->_private = nullptr;
    }
    if (m_prefs)
        xsltFreeSecurityPrefs(m_prefs);
}

void CXsltTransformGuard::Collect(void* guard, const char* format, ...)
{
    auto* self = static_cast<CXsltTransformGuard*>(guard);
    va_list args;
    va_start(args, format);
    self->m_pending += FormatMessage(format, args);
    va_end(args);
    std::string line;
    while (TakeLine(self->m_pending, line))
    {
        g_theLog.Log(kLogError, "XSLT: %hs\n", line.c_str());
        if (self->m_first.empty())
            self->m_first = line;
    }
}

// Every refusal is logged, but only the first is kept, since later ones may merely follow from it.
void CXsltTransformGuard::Record(xsltTransformContextPtr context, XslRefusal refusal, const char* value)
{
    g_theLog.Log(kLogError, "XSLT: refused access to %hs\n", value ? value : "");
    if (!context || !context->_private)
        return;
    auto* guard = static_cast<CXsltTransformGuard*>(context->_private);
    if (guard->m_refusal == XslRefusal::None)
    {
        guard->m_refusal = refusal;
        guard->m_refusedTarget = value ? value : "";
    }
}

// libxslt takes 0 from a check as a refusal and any other value as permission, so the checks
// record the reason before returning 0.
int CXsltTransformGuard::RefuseWriteFile(xsltSecurityPrefsPtr, xsltTransformContextPtr context,
                                         const char* value)
{
    Record(context, XslRefusal::WriteFile, value);
    return 0;
}

// document() may read what ships with the template (its own folder) and the
// program's resources; export templates can come from other people, so
// nothing else on the disk.
int CXsltTransformGuard::CheckReadFile(xsltSecurityPrefsPtr, xsltTransformContextPtr context,
                                       const char* value)
{
    const std::string path = value ? value : "";
    const std::string folder = TemplateFolder(context);
    const CSettingsAccess& settings = GetSettingsAccess();
    const std::string resources =
        settings.resourcesFolder ? OsToNarrow(settings.resourcesFolder()) : std::string();
    // An unknown folder is skipped rather than compared, so an empty name cannot match every path.
    // When neither folder is known, the read is refused.
    if ((!folder.empty() && IsPathInsideFolder(path, folder)) ||
        (!resources.empty() && IsPathInsideFolder(path, resources)))
        return 1;
    Record(context, XslRefusal::ReadFile, value);
    return 0;
}

int CXsltTransformGuard::RefuseCreateFolder(xsltSecurityPrefsPtr, xsltTransformContextPtr context,
                                            const char* value)
{
    Record(context, XslRefusal::CreateFolder, value);
    return 0;
}

int CXsltTransformGuard::RefuseReadNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr context,
                                           const char* value)
{
    Record(context, XslRefusal::ReadNetwork, value);
    return 0;
}

int CXsltTransformGuard::RefuseWriteNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr context,
                                            const char* value)
{
    Record(context, XslRefusal::WriteNetwork, value);
    return 0;
}

// Takes over two channels: libxslt's messages arrive through the thread's collector pointer,
// libxml2's through its generic error handler. Both previous values are saved, so collectors can
// nest if they end in reverse order on the same thread.
CXsltMessages::CXsltMessages()
    : m_previous(t_messages), m_previousHandler(xmlGenericError), m_previousContext(xmlGenericErrorContext)
{
    t_messages = this;
    xmlSetGenericErrorFunc(this, CollectLibxml);
}

CXsltMessages::~CXsltMessages()
{
    xmlSetGenericErrorFunc(m_previousContext, m_previousHandler);
    t_messages = m_previous;
}

void CXsltMessages::CollectLibxml(void* messages, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    static_cast<CXsltMessages*>(messages)->Add(text);
}

// Pieces are joined until a line end comes: "a" and then "b\nc" logs "ab" and keeps "c" pending.
// The first complete line stays as the one to report, even if it is followed by others.
void CXsltMessages::Add(const std::string& text)
{
    m_pending += text;
    std::string line;
    while (TakeLine(m_pending, line))
    {
        g_theLog.Log(kLogError, "XSLT: %hs\n", line.c_str());
        if (m_first.empty())
            m_first = line;
    }
}
