// CXmlDoc::TransformToFile: applying an XSL template and writing its result.
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlErrorCapture.h"
#include "Foundation/Xml/XslDoc.h"
#include "Foundation/Xml/XslSafety.h"
#include "Foundation/Xml/ZipPackage.h"

#include <libxml/xmlmemory.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltutils.h>

#include <cerrno>
#include <memory>

namespace
{

struct TransformContextFree
{
    void operator()(xsltTransformContextPtr context) const { xsltFreeTransformContext(context); }
};
struct XmlDocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct XmlCharFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

const xmlChar* Xml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Thrown as a pointer, so a handler has to catch CXslTransformError*. The detail reaches only the
// log; the exception carries just the code.
[[noreturn]] void ThrowTransformError(long code, const std::string& detail)
{
    g_theLog.Log(kLogError, "CXmlDoc::TransformToFile() failed errno=%ld %hs\n", code, detail.c_str());
    throw new CXslTransformError(code, __FILE__, __LINE__);
}

[[noreturn]] void ThrowResultWriteError(const OsString& path, int code)
{
    g_theLog.Log(kLogError, "CXmlDoc::TransformToFile() %ls could not be written errno=%d\n", path.c_str(),
                 code);
    throw new CWriteError(path, code, __FILE__, __LINE__);
}

} // namespace

// Runs in three stages: choose the source document, transform it while messages and refusals are
// collected, then write the result as a ZIP archive or as one file. Nothing touches the output
// path before the transformation has succeeded.
void CXmlDoc::TransformToFile(CXslDoc& stylesheet, const OsString& path, const CXmlNode& node) const
{
    const xsltStylesheetPtr compiled = stylesheet.Compile();

    // With a node: a fresh document that holds only a copy of it.
    CXmlDoc fresh;
    xmlDocPtr source = m_doc;
    if (!node.IsEmpty())
    {
        fresh.NewDoc();
        xmlNodePtr original = node.GetNode();
        // A document node cannot be a child of another document, so its root element is copied
        // instead. A document without a root leaves original null; that is no memory error, and
        // the template then runs on the empty fresh document.
        if (original->type == XML_DOCUMENT_NODE || original->type == XML_HTML_DOCUMENT_NODE)
            original = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(original));
        xmlNodePtr copy = original ? xmlDocCopyNode(original, fresh.m_doc, 1) : nullptr;
        if (original && !copy)
            throw CMemFullError::GetSafeError(__FILE__, __LINE__);
        if (copy)
            xmlAddChild(reinterpret_cast<xmlNodePtr>(fresh.m_doc), copy);
        source = fresh.m_doc;
    }
    if (!source)
        ThrowTransformError(EINVAL, "no document");

    // Declared outside the inner block because the guard's destructor still writes to the context;
    // the guard must go first.
    const std::unique_ptr<xsltTransformContext, TransformContextFree> context(
        xsltNewTransformContext(compiled, source));
    if (!context)
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    std::unique_ptr<xmlDoc, XmlDocFree> output;
    long failure = 0;
    std::string detail;
    {
        // These three collect only until the block ends, so the text needed afterwards is copied
        // into detail.
        CXmlErrorCapture xmlErrors;
        CXsltMessages messages;
        CXsltTransformGuard guard(context.get());
        // In ascending name order; strings are passed as they are, numbers
        // as numbers.
        for (const auto& [name, param] : stylesheet.GetParams())
        {
            // A number is evaluated as an XPath expression, so "5" arrives as the number 5. A
            // string is passed literally, so quotes inside it need no escaping.
            const int status = param.isNumber
                                   ? xsltEvalOneUserParam(context.get(), Xml(name), Xml(param.value))
                                   : xsltQuoteOneUserParam(context.get(), Xml(name), Xml(param.value));
            if (status != 0)
                failure = EINVAL;
        }
        // Both leftovers are cleared, so that an errno or a refused address found after the run
        // belongs to this run and not to earlier work on the thread.
        errno = 0;
        TakeRefusedNetworkLoad();
        if (failure == 0)
            output.reset(xsltApplyStylesheetUser(compiled, source, nullptr, nullptr, nullptr, context.get()));
        // The message nearest to the cause wins: the transformation's own, then those reported
        // outside it, then the XML parser's.
        detail = !guard.First().empty()      ? guard.First()
                 : !messages.First().empty() ? messages.First()
                                             : xmlErrors.FirstMessage();
        const std::string refusedLoad = TakeRefusedNetworkLoad();
        if (!guard.Refused() && !refusedLoad.empty())
            throw new CXslAccessRefusedError(XslRefusal::ReadNetwork, refusedLoad, EACCES, __FILE__,
                                             __LINE__);
        // Checked before the ordinary failure, so a refusal is reported as such even when libxslt
        // still returned a document. A stopped transformation can also return one, hence the test
        // of the state below.
        if (guard.Refused())
        {
            g_theLog.Log(kLogError, "CXmlDoc::TransformToFile() refused errno=%d %hs\n", EACCES,
                         detail.c_str());
            throw new CXslAccessRefusedError(guard.Refusal(), guard.RefusedTarget(), EACCES, __FILE__,
                                             __LINE__);
        }
        else if (failure == 0 && (!output || context->state != XSLT_STATE_OK))
            failure = errno ? errno : EINVAL;
    }
    if (failure != 0)
        ThrowTransformError(failure, detail);

    CXmlDoc result;
    result.Adopt(output.release());
    if (!result.m_context)
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    if (!result.SelectSingleNode(L"/ZipPackage").IsEmpty())
    {
        WriteZipPackage(result, path);
        return;
    }

    xmlChar* bytes = nullptr;
    int length = 0;
    errno = 0;
    // The stylesheet is passed along because its xsl:output settings decide method and encoding.
    const int saved = xsltSaveResultToString(&bytes, &length, result.m_doc, compiled);
    // Takes the buffer before the check, so it is freed when the check throws. An empty result
    // counts as a failure too, with EIO if errno is still 0.
    const std::unique_ptr<xmlChar, XmlCharFree> text(bytes);
    if (saved < 0 || length <= 0)
        ThrowResultWriteError(path, errno ? errno : EIO);
    // Each step runs only if the one before returned 0, so Commit is never reached after a short
    // or failed write.
    CReplacingFile file;
    int error = file.Create(path);
    if (error == 0)
        error = file.Write(text.get(), static_cast<size_t>(length));
    if (error == 0)
        error = file.Commit();
    if (error != 0)
        ThrowResultWriteError(path, error);
}
