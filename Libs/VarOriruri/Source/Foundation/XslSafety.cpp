/*
 * Keeps libxslt's document loads off the network and turns its messages into log lines.
 * PrepareXsltSafety installs a loader and a message handler for the process, CXsltTransformGuard
 * hooks one transformation context, and CXsltMessages hooks the current thread. Both classes
 * gather text in m_pending until a line end arrives, then log the line and keep the first one for
 * the caller. Their destructors undo hooks, so they must be destroyed in reverse order of
 * creation.
 */
#include "Foundation/XslSafety.h"

#include "Foundation/LogContext.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace
{

// The innermost live CXsltMessages of this thread; while it is null, GenericMessage writes to the
// log.
thread_local CXsltMessages* t_messages = nullptr;

xsltDocLoaderFunc g_libraryLoader = nullptr;

// libxslt's own loader, never allowed onto the network.
xmlDocPtr LoadWithoutNetwork(const xmlChar* uri, xmlDictPtr dict, int options, void* context,
                             xsltLoadType type)
{
    return g_libraryLoader ? g_libraryLoader(uri, dict, options | XML_PARSE_NONET, context, type) : nullptr;
}

std::string FormatMessage(const char* format, va_list args)
{
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    // vsnprintf returns the full length even when it cut the text, hence the limit: a message of
    // 2000 characters returns 2000, but only 1023 are in the buffer.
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
    // The line loses its line end and the rest waits for the next call: "a\nb" gives "a" and
    // leaves "b".
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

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

void PrepareXsltSafety()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The library's loader must be saved before it is replaced. In the other
                       // order the wrapper would store itself and call itself without end.
                       g_libraryLoader = xsltDocDefaultLoader;
                       xsltSetLoaderFunc(LoadWithoutNetwork);
                       xsltSetGenericErrorFunc(nullptr, GenericMessage);
                   });
}

CXsltTransformGuard::CXsltTransformGuard(xsltTransformContextPtr context) : m_context(context)
{
    if (!m_context)
        return;
    // The security callback is static and receives only the context; this pointer leads it back to
    // the guard.
    m_context->_private = this;
    xsltSetTransformErrorFunc(m_context, this, Collect);
    // The usual parse options are kept and the network ban is added to them.
    xsltSetCtxtParseOptions(m_context, XSLT_PARSE_OPTIONS | XML_PARSE_NONET);
    m_prefs = xsltNewSecurityPrefs();
    if (m_prefs)
    {
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_WRITE_FILE, Refuse);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_CREATE_DIRECTORY, Refuse);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_READ_NETWORK, Refuse);
        xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_WRITE_NETWORK, Refuse);
        xsltSetCtxtSecurityPrefs(m_prefs, m_context);
    }
}

CXsltTransformGuard::~CXsltTransformGuard()
{
    if (m_context)
    {
        // The context outlives the guard, so the pointer to the preferences is removed before they
        // are freed.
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
    // A loop, because one piece of text may complete several lines.
    while (TakeLine(self->m_pending, line))
    {
        g_theLog.Log(kLogError, "XSLT: %hs\n", line.c_str());
        if (self->m_first.empty())
            self->m_first = line;
    }
}

int CXsltTransformGuard::Refuse(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value)
{
    g_theLog.Log(kLogError, "XSLT: refused access to %hs\n", value ? value : "");
    if (context && context->_private)
        static_cast<CXsltTransformGuard*>(context->_private)->m_refused = true;
    // Returning 0 tells libxslt to deny the access; the flag lets the caller find out afterwards.
    return 0;
}

// The initialisers save the current collector and libxml2 handler before the body replaces them,
// which lets these objects nest.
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
