#pragma once
// What every XSLT compilation and transformation runs under: no file writes,
// no new folders, no network, file reads (document()) only inside the
// template's own folder and the resources folder, and libxslt's messages
// collected instead of printed.
#include "Foundation/Error.h"
#include "Platform/StringTypes.h"

#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xsltInternals.h>

#include <string>

// What a template tried that the security settings refuse.
enum class XslRefusal
{
    None,
    WriteFile,
    ReadFile,
    CreateFolder,
    ReadNetwork,
    WriteNetwork,
};

// A transformation that tried to write a file, create a folder or use the
// network. Its message names what was tried and where.
class CXslAccessRefusedError : public CXslTransformError
{
public:
    CXslAccessRefusedError(XslRefusal refusal, utfstring target, long code, const char* file, int line);
    size_t GetMessage(wchar_t* buffer, size_t size) const override;
    XslRefusal GetRefusal() const { return m_refusal; }
    const utfstring& GetTarget() const { return m_target; }

private:
    XslRefusal m_refusal;
    utfstring m_target;
};

// Once per process: documents that templates load (imports, includes,
// document()) are parsed without network access, and libxslt's messages
// that have no transformation to go to are written into the log.
void PrepareXsltSafety();

// The network address of the first import, include or document load that
// was refused on this thread since the last call; empty when none. Clears it.
std::string TakeRefusedNetworkLoad();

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
    bool Refused() const { return m_refusal != XslRefusal::None; }
    // The first thing refused, and the file or address it was tried on.
    XslRefusal Refusal() const { return m_refusal; }
    const std::string& RefusedTarget() const { return m_refusedTarget; }
    // The first message libxslt reported, empty when none.
    const std::string& First() const { return m_first; }

private:
    static void Collect(void* guard, const char* format, ...);
    static void Record(xsltTransformContextPtr context, XslRefusal refusal, const char* value);
    static int RefuseWriteFile(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value);
    static int CheckReadFile(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value);
    static int RefuseCreateFolder(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value);
    static int RefuseReadNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value);
    static int RefuseWriteNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value);

    xsltTransformContextPtr m_context;
    xsltSecurityPrefsPtr m_prefs = nullptr;
    std::string m_first;
    std::string m_pending;
    XslRefusal m_refusal = XslRefusal::None;
    std::string m_refusedTarget;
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
