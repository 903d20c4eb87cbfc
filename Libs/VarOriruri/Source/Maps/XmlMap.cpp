// The XSLT map styles' map: the XML site map transformed by the style's
// stylesheet into the map page; the stylesheet's options and parameters.
#include "Maps/XmlMap.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Error.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XslDoc.h"
#include "Maps/ListMapPage.h"
#include "Maps/XmlMapStyle.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cstring>

namespace
{
struct XslOption
{
    const char* value;
    uint32_t flag;
};

// The option names a stylesheet may use, matched as whole strings. Two names ask for the same
// links flag, and a name not listed here sets no flag.
constexpr XslOption kXslOptions[] = {
    {"saveXmlLinks", XmlMapFlag::Links},           {"ExportLinks", XmlMapFlag::Links},
    {"saveXmlThumbs", XmlMapFlag::Thumbnails},     {"saveXmlMimeType", XmlMapFlag::MimeTypes},
    {"saveXmlAllPages", XmlMapFlag::AllPages},     {"saveXmlMetaData", XmlMapFlag::MetaData},
    {"saveXmlPageTitles", XmlMapFlag::PageTitles}, {"saveXmlTitleWidths", XmlMapFlag::TitleWidths},
};

const xmlChar* Xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Compares the namespace URI rather than the prefix, so a stylesheet may bind any prefix to XSLT.
// A null node gives false, which lets callers pass a missing root element.
bool IsXslElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           xmlStrcmp(node->ns->href, Xml("http://www.w3.org/1999/XSL/Transform")) == 0 &&
           xmlStrcmp(node->name, Xml(name)) == 0;
}

// Visits the processing instructions of the subtree in document order.
template <class Visit> void ForEachInstruction(xmlNode* node, const char* target, Visit&& visit)
{
    // Walks the siblings and descends into elements only. Starting from the document's first child
    // also reaches instructions that stand before the root element.
    for (; node; node = node->next)
    {
        if (node->type == XML_PI_NODE && xmlStrcmp(node->name, Xml(target)) == 0)
            visit(CXmlNode(node));
        if (node->type == XML_ELEMENT_NODE)
            ForEachInstruction(node->children, target, visit);
    }
}

void LoadDocument(CXmlDoc& doc, const OsString& path)
{
    try
    {
        doc.LoadDoc(path, false);
    }
    catch (CError*)
    {
        // Logs the path and passes the same exception object on; the handler further up still owns
        // it.
        g_theLog.Log(kLogError, "CXmlMap::LoadDoc() %ls failed errno=%d\n", path.c_str(), errno);
        throw;
    }
}
} // namespace

// The pointer has already been moved into the base when the depth limit is set, so the initializer
// asks GetStyle() and not the parameter.
CXmlMap::CXmlMap(std::unique_ptr<CMapStyle> style)
    : CSiteMap(std::move(style)), m_depthLimit(GetStyle() ? ListMapDepthLimit() : 0)
{
}

void CXmlMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CXmlMap::Write\n");
    CSiteMap::Write(out);
    out.WriteLong(static_cast<long>(m_depthLimit));
}

void CXmlMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CXmlMap::Read\n");
    CSiteMap::Read(in);
    // The limit has to be read straight after the base part, where Write puts it; it comes back as
    // a 32-bit number.
    m_depthLimit = static_cast<int32_t>(in.ReadLong());
}

// Joins folder and file name without adding a separator, so the folder setting has to end with
// one. Gives an empty path when the style is not an XSLT style.
OsString CXmlMap::GetXslPath() const
{
    const auto* style = dynamic_cast<const CXmlMapStyle*>(GetStyle());
    return style ? g_thePrefs.m_mapTemplateDir + Utf8ToOs(style->GetTemplateFileName()) : OsString();
}

// Style and stylesheet path are checked before the base class saves, so a refused stylesheet stops
// the call before anything is written. The rest then runs in a fixed order: read the stylesheet's
// options, write the XML they ask for, load it back, set the parameters, transform.
void CXmlMap::Save(const OsString* path, uint32_t flags, int depth)
{
    const auto* style = dynamic_cast<const CXmlMapStyle*>(GetStyle());
    if (!style)
        throw new CInternalError(kErrInternal, __FILE__, __LINE__);
    const OsString xslPath = GetXslPath();
    // A name stored in a document is used only while it names a file of the
    // map templates folder.
    if (!IsPathInsideFolder(OsToUtf8(xslPath), OsToUtf8(g_thePrefs.m_mapTemplateDir)))
    {
        g_theLog.Log(kLogError, "CXmlMap::Save: stylesheet %ls is outside the map templates folder\n",
                     xslPath.c_str());
        throw new CReadError(xslPath, ENOENT, __FILE__, __LINE__);
    }
    AppSetProgressRange(0, 30);
    CSiteMap::Save(path, flags, depth);
    if (!(flags & MapSave::HtmlPage))
        return;

    const OsString htmlPath = GetHtmlPath();
    wchar_t xmlPath[1024] = {};
    ReplaceExtension(htmlPath.c_str(), L".xml", xmlPath, 1024);
    // Both files are recorded before either is written, so they are already known as temporary if
    // a later step throws.
    if (flags & MapSave::Temporary)
    {
        RecordTempFile(htmlPath);
        RecordTempFile(xmlPath);
    }
    // The stylesheet is loaded ahead of the XML because its options decide what WriteXml puts into
    // the file.
    CXslDoc stylesheet;
    LoadDocument(stylesheet, xslPath);
    AppProgress(60);
    OsString graphics;
    const uint32_t options = ReadXslOptions(stylesheet, graphics);
    AppSetProgressRange(30, 75);
    // The stylesheet's bits are added to the caller's save flags; they cannot switch any of those
    // off.
    WriteXml(xmlPath, flags | options);
    AppProgress(20);
    if (!graphics.empty())
        CopyGraphicsBesidePage(graphics, htmlPath);

    CXmlDoc siteMap;
    LoadDocument(siteMap, xmlPath);
    AppProgress(40);
    stylesheet.RegisterNamespaces();
    SetStylesheetParamSelect(stylesheet, "cxThumb", std::to_string(g_thePrefs.m_thumbWidth.m_value));
    SetStylesheetParamSelect(stylesheet, "cyThumb", std::to_string(g_thePrefs.m_thumbHeight.m_value));
    // The value is an XPath expression, so the boolean needs the function call; a bare "true"
    // would select child elements of that name.
    if (g_thePrefs.m_noFollowMaps.m_value != 0)
        SetStylesheetParamSelect(stylesheet, "noFollow", "true()");
    SetStylesheetParamSelect(stylesheet, "cssFont", XPathStringLiteral(OsToUtf8(style->GetFontCss())));
    // The style's own numbers come last, so one named like a parameter set above, such as
    // "cxThumb", replaces that value.
    for (const CXmlMapParam& param : style->GetParameters())
        if (!param.m_name.empty())
            SetStylesheetParamSelect(stylesheet, param.m_name, std::to_string(param.m_value));
    AppProgress(80);
    siteMap.TransformToFile(stylesheet, htmlPath);
    if (g_thePrefs.m_deleteMapXml.m_value != 0)
        std::remove(OsToUtf8(xmlPath).c_str());
    AppProgress(100);
}

uint32_t ReadXslOptions(const CXslDoc& stylesheet, OsString& graphicsFolder)
{
    uint32_t flags = 0;
    xmlDocPtr doc = stylesheet.GetDoc();
    if (!doc)
        return 0;
    // Flags add up over all instructions: "saveXmlLinks" and "saveXmlThumbs" together give 0x1000
    // | 0x2000 = 0x3000. "saveGraphics" is not in the table because it yields a folder and no bit.
    ForEachInstruction(doc->children, "qvxml-option",
                       [&](const CXmlNode& instruction)
                       {
                           const utfstring value = OsToUtf8(instruction.GetPseudoAttribute(L"value"));
                           for (const XslOption& option : kXslOptions)
                               if (value == option.value)
                                   flags |= option.flag;
                           if (value == "saveGraphics")
                               graphicsFolder = instruction.GetPseudoAttribute(L"directory");
                       });
    return flags;
}

uint32_t GetXslExportOptions(const CXslDoc& stylesheet)
{
    OsString unused;
    return ReadXslOptions(stylesheet, unused);
}

// Edits the parsed stylesheet in memory, so it has to run before the transformation. The
// expression is stored as given: numbers can go in as they are, but text must first pass through
// XPathStringLiteral.
bool SetStylesheetParamSelect(CXslDoc& stylesheet, const std::string& name, const std::string& expression)
{
    // xmlValidateQName returns 0 for a valid name; its second argument, 0, refuses surrounding
    // blanks.
    if (xmlValidateQName(Xml(name.c_str()), 0) != 0)
    {
        g_theLog.Log(kLogError, "CXmlMap: parameter name %hs is not a QName\n", name.c_str());
        return false;
    }
    xmlNodePtr root = stylesheet.GetDoc() ? xmlDocGetRootElement(stylesheet.GetDoc()) : nullptr;
    if (!IsXslElement(root, "stylesheet") && !IsXslElement(root, "transform"))
        return false;
    bool set = false;
    // Only direct children of the root are visited, so a param inside a template keeps its default
    // even when it has the same name.
    for (xmlNodePtr node = root->children; node; node = node->next)
    {
        if (!IsXslElement(node, "param"))
            continue;
        // The attribute value is a copy that the caller must free, which is done before the loop
        // can skip to the next node.
        xmlChar* declared = xmlGetNoNsProp(node, Xml("name"));
        const bool same = declared && name == reinterpret_cast<const char*>(declared);
        xmlFree(declared);
        if (!same)
            continue;
        // A select attribute and content together are an error: the new
        // default replaces the content.
        while (xmlNodePtr child = node->children)
        {
            // xmlFreeNode does not detach the node itself. Without the unlink, node->children
            // would still point at freed memory and the loop would go on using it.
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        if (!xmlSetProp(node, Xml("select"), Xml(expression.c_str())))
            throw CMemFullError::GetSafeError(__FILE__, __LINE__);
        set = true;
    }
    return set;
}

// XPath 1.0 string literals: between apostrophes unless the text holds one,
// then between quotation marks; a text with both is a concat() of parts.
std::string XPathStringLiteral(const std::string& text)
{
    if (text.find('\'') == std::string::npos)
        return "'" + text + "'";
    if (text.find('"') == std::string::npos)
        return "\"" + text + "\"";
    // XPath 1.0 has no escape inside literals, so the text is cut at each apostrophe. For example,
    // a'b"c becomes concat('a',"'",'b"c','').
    std::string out = "concat(";
    size_t start = 0;
    while (start < text.size())
    {
        const size_t quote = text.find('\'', start);
        const size_t end = quote == std::string::npos ? text.size() : quote;
        if (end > start)
            out += "'" + text.substr(start, end - start) + "',";
        if (quote != std::string::npos)
            out += "\"'\",";
        start = end + (quote == std::string::npos ? 0 : 1);
    }
    // Each part above ends with a comma; the empty last argument completes the list without
    // changing the text.
    out += "'')";
    return out;
}
