// Feeds arbitrary text to the rewrite of "//" steps as an XPath expression:
// it must neither crash nor hang, and a rewritten expression must give on a
// small page exactly what the text gives (the same nodes, in the same order,
// or the same value).
#include "Foundation/XPathResultText.h"
#include "Foundation/Xml/XPathDescendantSteps.h"
#include "Foundation/Xml/XmlErrorCapture.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Repeated names at several depths, so that child and descendant steps and
// position tests tell their nodes apart.
const char kPage[] =
    "<doc><a n='1'><b/><a n='2'><b n='3'/><b/></a><c>t</c></a><b n='4'><a/><c><a n='5'/></c></b>"
    "<c n='6'>u<b/>v</c></doc>";

std::string Evaluate(xmlXPathCompExprPtr compiled, xmlXPathContextPtr context)
{
    if (!compiled)
        return {};
    context->opLimit = 200000;
    context->opCount = 0;
    context->depth = 0;
    context->node = reinterpret_cast<xmlNodePtr>(context->doc);
    std::string result = XPathResultText(xmlXPathCompiledEval(compiled, context));
    xmlXPathFreeCompExpr(compiled);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048)
        return 0;
    static xmlDocPtr page = xmlReadMemory(kPage, sizeof kPage - 1, "page.xml", nullptr, XML_PARSE_NONET);
    static xmlXPathContextPtr context = xmlXPathNewContext(page);
    const std::string xpath(reinterpret_cast<const char*>(data), size);
    if (xpath.find('\0') != std::string::npos)
        return 0;
    const std::string rewritten = RewriteDescendantSteps(xpath);
    if (rewritten == xpath)
        return 0;
    const CXmlErrorCapture quiet;
    const std::string expected =
        Evaluate(xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(xpath.c_str())), context);
    const std::string given =
        Evaluate(xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(rewritten.c_str())), context);
    // A text that fails (or reaches the budget) may well pass once rewritten.
    if (!expected.empty() && given != expected)
    {
        std::fprintf(stderr, "rewrite changed the result:\n  %s\n  %s\n  %s\n  %s\n", xpath.c_str(),
                     rewritten.c_str(), expected.c_str(), given.c_str());
        std::abort();
    }
    return 0;
}
