#include "Foundation/Xml/XmlDoc.h"

#include "Foundation/Error.h"
#include "Foundation/Files/FileHandle.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XPathDescendantSteps.h"
#include "Foundation/Xml/XmlElement.h"
#include "Foundation/Xml/XmlErrorCapture.h"

#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpathInternals.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// No network, no external DTD, no entity substitution: the documents we read
// may come from anywhere.
constexpr int kSafeParseOptions = XML_PARSE_NONET;

// The code of an XPath expression that cannot be evaluated (EINVAL).
constexpr long kXPathError = 22;

const xmlChar* Xml(const utfstring& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

struct XmlDocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using ScratchDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XPathObjectFree
{
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
using XPathObject = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

// Memory is short: the static error, which needs no allocation.
[[noreturn]] void ThrowMemFull(const char* file, int line)
{
    throw CMemFullError::GetSafeError(file, line);
}

// A file that could not be opened or parsed: the errno of the failed open,
// or the code for corrupt contents, so that the message names the file.
[[noreturn]] void ThrowLoadDocError(const OsString& path, long code, const std::string& detail)
{
    g_theLog.Log(kLogError, "CXmlMap::LoadDoc() %ls failed errno=%d\n", path.c_str(), static_cast<int>(code));
    if (!detail.empty())
        g_theLog.Log(kLogError, "CXmlMap::LoadDoc() %ls: %hs\n", path.c_str(), detail.c_str());
    throw new CReadError(path, code, __FILE__, __LINE__);
}

// Text that is not well-formed XML: the error says so and quotes the
// parser's first message.
[[noreturn]] void ThrowUnreadableXml(const CXmlErrorCapture& errors, const utfstring& xml)
{
    g_theLog.Log(kLogError, "CXmlMap::LoadXML() failed errno=%d\n", errno);
    if (errors.OutOfMemory())
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    OsString message = L"The XML could not be read";
    if (!errors.FirstMessage().empty())
    {
        g_theLog.Log(kLogError, "CXmlMap::LoadXML() %hs\n", errors.FirstMessage().c_str());
        message += L": " + Utf8ToOs(errors.FirstMessage());
    }
    else if (xml.empty())
        message += L": the text is empty";
    throw new CMsgError(message + L".", kErrFileCorrupt, __FILE__, __LINE__);
}

[[noreturn]] void ThrowSaveDocError(const OsString& path, int code)
{
    g_theLog.Log(kLogError, "CXmlMap::SaveDoc() %ls failed errno=%d\n", path.c_str(), code);
    throw new CWriteError(path, code, __FILE__, __LINE__);
}

[[noreturn]] void ThrowXPathError(const OsString& xpath, const std::string& detail)
{
    g_theLog.Log(kLogError, "CXmlDoc::SelectSingleNode: %ls: %hs\n", xpath.c_str(), detail.c_str());
    throw new CError(kXPathError, __FILE__, __LINE__);
}

xmlDocPtr ParseText(const utfstring& xml, const char* encoding)
{
    if (xml.size() > static_cast<size_t>(INT_MAX))
        return nullptr;
    return xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, encoding, kSafeParseOptions);
}

} // namespace

CXmlDoc::~CXmlDoc()
{
    Close();
}

CXmlDoc* CXmlDoc::FromXmlDoc(xmlDocPtr doc)
{
    return doc ? static_cast<CXmlDoc*>(doc->_private) : nullptr;
}

void CXmlDoc::Adopt(xmlDocPtr doc)
{
    m_doc = doc;
    m_doc->_private = this;
    m_context = xmlXPathNewContext(m_doc);
}

void CXmlDoc::Close()
{
    if (m_context)
        xmlXPathFreeContext(m_context);
    m_context = nullptr;
    if (m_doc)
    {
        m_doc->_private = nullptr;
        xmlFreeDoc(m_doc);
    }
    m_doc = nullptr;
}

void CXmlDoc::Swap(CXmlDoc& other) noexcept
{
    std::swap(m_doc, other.m_doc);
    std::swap(m_context, other.m_context);
    if (m_doc)
        m_doc->_private = this;
    if (other.m_doc)
        other.m_doc->_private = &other;
}

void CXmlDoc::NewDoc()
{
    Close();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc)
        ThrowMemFull(__FILE__, __LINE__);
    Adopt(doc);
    if (!m_context)
        ThrowMemFull(__FILE__, __LINE__);
}

void CXmlDoc::NewDocWithNameDictionary()
{
    NewDoc();
    // Nodes made for the document take their names from it; freeing a node
    // frees only names the dictionary does not own, and the document frees
    // the dictionary.
    m_doc->dict = xmlDictCreate();
    if (!m_doc->dict)
        ThrowMemFull(__FILE__, __LINE__);
}

void CXmlDoc::LoadDoc(const OsString& path, bool allowNetwork)
{
    Close();
    const std::string narrow = OsToNarrow(path);
    CXmlErrorCapture errors;
    xmlDocPtr doc = nullptr;
    long code = 0;
    if (allowNetwork)
    {
        errno = 0;
        doc = xmlReadFile(narrow.c_str(), nullptr, 0);
        if (!doc)
            code = errno;
    }
    else
    {
        // Opened here, so that the path is always a local file and a file
        // that cannot be opened is told apart from one that does not parse.
        CFileHandle file;
        struct stat info
        {
        };
        if (const int error = file.Open(path.c_str(), L"rb"))
            code = error;
        else if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode))
            code = EISDIR;
        else
            doc = xmlReadFd(fileno(file), narrow.c_str(), nullptr, kSafeParseOptions);
    }
    if (doc)
    {
        Adopt(doc);
        if (m_context)
            return;
        code = ENOMEM;
    }
    else if (code == 0)
        code = errors.OutOfMemory() ? ENOMEM : kErrFileCorrupt;
    ThrowLoadDocError(path, code, errors.FirstMessage());
}

void CXmlDoc::LoadXML(const utfstring& xml)
{
    Close();
    CXmlErrorCapture errors;
    xmlDocPtr doc = ParseText(xml, nullptr);
    if (!doc)
        ThrowUnreadableXml(errors, xml);
    Adopt(doc);
    if (!m_context)
        ThrowMemFull(__FILE__, __LINE__);
}

void CXmlDoc::LoadXMLW(const OsString& xml)
{
    // The text is UTF-8 now, whatever its declaration says.
    Close();
    CXmlErrorCapture errors;
    const utfstring text = OsToUtf8(xml);
    xmlDocPtr doc = ParseText(text, "UTF-8");
    if (!doc)
        ThrowUnreadableXml(errors, text);
    Adopt(doc);
    if (!m_context)
        ThrowMemFull(__FILE__, __LINE__);
}

void CXmlDoc::SaveDoc(const OsString& path) const
{
    if (!m_doc)
        ThrowSaveDocError(path, EINVAL);
    // Written beside the target and renamed over it when complete, so that a
    // failed save leaves the previous file as it was.
    static std::atomic<unsigned> counter{0};
    const std::string target = OsToNarrow(path);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        ThrowSaveDocError(path, errno);
    struct stat existing
    {
    };
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(fd, existing.st_mode & 07777);

    int error = 0;
    {
        CXmlErrorCapture errors;
        errno = 0;
        xmlSaveCtxtPtr save = xmlSaveToFd(fd, "UTF-8", 0);
        const bool written = save && xmlSaveDoc(save, m_doc) >= 0;
        const bool closed = save && xmlSaveClose(save) >= 0;
        if (!written || !closed)
            error = errno ? errno : EIO;
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        unlink(temp.c_str());
        ThrowSaveDocError(path, error);
    }
}

void CXmlDoc::GetXml(utfstring& xml) const
{
    if (!m_doc)
        return;
    const utfstring text = CXmlNode(xmlDocGetRootElement(m_doc)).GetXml();
    if (!text.empty())
        xml = text;
}

CXmlNode CXmlDoc::SelectSingleNode(const OsString& xpath) const
{
    if (!m_context)
        return CXmlNode();
    // Always from the document node: what a node query left as the
    // context's current node does not steer document queries.
    m_context->node = reinterpret_cast<xmlNodePtr>(m_doc);
    CXmlErrorCapture errors;
    const XPathObject result(EvalWithDescendantSteps(OsToUtf8(xpath), m_context));
    if (!result)
        ThrowXPathError(xpath, errors.FirstMessage());
    if (result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr == 0)
        return CXmlNode();
    return CXmlNode(result->nodesetval->nodeTab[0]);
}

CXmlNodeList CXmlDoc::SelectNodes(const OsString& xpath) const
{
    if (!m_context)
        return CXmlNodeList();
    m_context->node = reinterpret_cast<xmlNodePtr>(m_doc);
    CXmlErrorCapture quiet;
    return CXmlNodeList(EvalWithDescendantSteps(OsToUtf8(xpath), m_context));
}

CXmlNodeList CXmlDoc::SelectNodes(xmlXPathCompExprPtr compiled) const
{
    if (!m_context || !compiled)
        return CXmlNodeList();
    m_context->node = reinterpret_cast<xmlNodePtr>(m_doc);
    // An evaluation from the text starts at depth nought too.
    m_context->depth = 0;
    CXmlErrorCapture quiet;
    return CXmlNodeList(xmlXPathCompiledEval(compiled, m_context));
}

void CXmlDoc::SetAttribute(const OsString& xpath, const OsString& name, const utfstring& value) const
{
    CXmlElement::FromNode(SelectSingleNode(xpath)).SetAttributeUtf8(name, value);
}

void CXmlDoc::SetAttributeW(const OsString& xpath, const OsString& name, const OsString& value) const
{
    SetAttribute(xpath, name, OsToUtf8(value));
}

void CXmlDoc::SetAttributeInt64(const OsString& xpath, const OsString& name, int64_t value) const
{
    SetAttribute(xpath, name, std::to_string(value));
}

void CXmlDoc::RegisterNamespace(const OsString& prefix, const OsString& uri) const
{
    if (m_context)
        xmlXPathRegisterNs(m_context, Xml(OsToUtf8(prefix)), Xml(OsToUtf8(uri)));
}

void CXmlDoc::RegisterXmlNamespaces() const
{
    RegisterNamespace(L"xml", L"http://www.w3.org/XML/1998/namespace");
    RegisterNamespace(L"xlink", L"http://www.w3.org/1999/xlink");
}

CXmlNode CXmlDoc::AppendXml(const CXmlNode& parent, const utfstring& fragment)
{
    CXmlErrorCapture errors;
    const ScratchDoc scratch(ParseText(fragment, nullptr));
    if (!scratch)
        ThrowUnreadableXml(errors, fragment);
    // The copy lands in the parent's document; the scratch document goes.
    return parent.AppendChild(CXmlNode(xmlDocGetRootElement(scratch.get())));
}
