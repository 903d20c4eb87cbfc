#pragma once
// What every XSLT compilation and transformation runs under: no file writes,
// no new folders, no network, and libxslt's messages collected instead of
// printed.
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xsltInternals.h>

#include <string>

// Once per process: documents that templates load (imports, includes,
// document()) are parsed without network access, and libxslt's messages
// that have no transformation to go to are written into the log.
void PrepareXsltSafety();

// Collects the messages of one transformation context while it lives and
// applies the refusing security settings to it.
class CXsltTransformGuard
{
public:
    explicit CXsltTransformGuard(xsltTransformContextPtr context);
    ~CXsltTransformGuard();
    CXsltTransformGuard(const CXsltTransformGuard&) = delete;
    CXsltTransformGuard& operator=(const CXsltTransformGuard&) = delete;

    // True when the security settings refused something the template tried.
    bool Refused() const { return m_refused; }
    // The first message libxslt reported, empty when none.
    const std::string& First() const { return m_first; }

private:
    static void Collect(void* guard, const char* format, ...);
    static int Refuse(xsltSecurityPrefsPtr prefs, xsltTransformContextPtr context, const char* value);

    xsltTransformContextPtr m_context;
    xsltSecurityPrefsPtr m_prefs = nullptr;
    std::string m_first;
    std::string m_pending;
    bool m_refused = false;
};

// Collects the messages libxslt reports on the calling thread outside a
// transformation (compiling a template), and the plain messages of libxml2
// on this thread (XPath evaluation), while it lives.
class CXsltMessages
{
public:
    CXsltMessages();
    ~CXsltMessages();
    CXsltMessages(const CXsltMessages&) = delete;
    CXsltMessages& operator=(const CXsltMessages&) = delete;

    const std::string& First() const { return m_first; }
    void Add(const std::string& text);

private:
    static void CollectLibxml(void* messages, const char* format, ...);

    CXsltMessages* m_previous;
    xmlGenericErrorFunc m_previousHandler;
    void* m_previousContext;
    std::string m_first;
    std::string m_pending;
};
