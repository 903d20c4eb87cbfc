#pragma once
// A site map made by an XSLT style: nothing is laid out; saving writes the
// XML site map of the crawl beside the map page and transforms it with the
// style's stylesheet into the map page.
//
// The XML site map writer lives here too (XmlSiteMapWriter.cpp): every map
// class writes the crawl as one XML file through CSiteMap::WriteXml, and the
// report stylesheets read it.
#include "Foundation/Files/ReplacingFile.h"
#include "Maps/SiteMap.h"

#include <map>
#include <memory>
#include <string>

class CDrawingContext;
class CXmlMapStyle;
class CXslDoc;

// Flags of the XML site map beside the save flags (MapSave).
namespace XmlMapFlag
{
inline constexpr uint32_t AbsoluteThumbnails = 0x100;
inline constexpr uint32_t FirstPagesOnly = 0x200;
inline constexpr uint32_t PageLinksOnly = 0x400;
inline constexpr uint32_t Links = 0x1000;
inline constexpr uint32_t Thumbnails = 0x2000;
inline constexpr uint32_t MimeTypes = 0x4000;
inline constexpr uint32_t AllPages = 0x8000;
inline constexpr uint32_t HeaderOnly = 0x10000;
inline constexpr uint32_t Ascii = 0x40000;
inline constexpr uint32_t MetaData = 0x80000;
inline constexpr uint32_t PageTitles = 0x100000;
inline constexpr uint32_t TitleWidths = 0x200000;
} // namespace XmlMapFlag

class CXmlMap : public CSiteMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("XmlM");
    static constexpr uint16_t kSchema = CSiteMap::kSchema;
    // Pages with a higher id are left out under XmlMapFlag::FirstPagesOnly.
    static constexpr int32_t kFirstPagesLimit = 500;

    // With a style: the depth limit of the crawl's home page; without (the
    // archive's object): 0 until read.
    explicit CXmlMap(std::unique_ptr<CMapStyle> style = nullptr);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    void Create() override {}
    // The document, then (HtmlPage) the XML site map beside the page and the
    // page transformed from it by the style's stylesheet.
    void Save(const OsString* path, uint32_t flags, int depth) override;
    bool NeedsThumbnailCopy() const override { return true; }

    // The style's stylesheet in the map templates folder.
    OsString GetXslPath() const;
    int64_t GetDepthLimit() const { return m_depthLimit; }

    // The XML site map being written: the text, and the file that receives
    // it whole when it is closed (the previous file stays until then).
    struct XmlOutput
    {
        OsString path;
        CReplacingFile file;
        std::string text;
        uint32_t flags = 0;
    };
    // Opens the path and writes the XML declaration, the product comment and
    // the start tag of "sitemap". Throws CWriteError with the path.
    static std::unique_ptr<XmlOutput> OpenXml(const CSiteMap& map, const OsString& path, uint32_t flags);
    // The home page's tree and the robots.txt page.
    static void WriteXmlBody(const CSiteMap& map, XmlOutput& out, uint32_t flags);
    // One "page" element with the pages below it in the tree.
    static void WriteXmlPage(const CSiteMap& map, XmlOutput& out, const CPage* page, CDrawingContext* measure,
                             uint32_t flags, int depth);
    // The end tag of "sitemap"; the file replaces the old one. Throws
    // CWriteError when it cannot be written.
    static void CloseXml(std::unique_ptr<XmlOutput> out);

private:
    int64_t m_depthLimit = 0;
};

// The depth limit of list maps: 13, one more when the home page's links all
// lead to one page.
int64_t ListMapDepthLimit();

// The options a stylesheet asks for in its "qvxml-option" processing
// instructions (XmlMapFlag bits) and the folder of its last "saveGraphics"
// option (unchanged when it has none).
uint32_t ReadXslOptions(const CXslDoc& stylesheet, OsString& graphicsFolder);
uint32_t GetXslExportOptions(const CXslDoc& stylesheet);

// Gives a report stylesheet the date of the map, the active rule categories
// and the issue and page limits as string and number parameters. Returns the
// category codes with their active marks.
std::map<utfstring, bool> SetReportParameters(CXslDoc& stylesheet);

// Gives the stylesheet's top-level parameter of the name a new default: its
// select attribute becomes the expression. Names that are not QNames and
// names the stylesheet does not declare change nothing. False when nothing
// was set.
bool SetStylesheetParamSelect(CXslDoc& stylesheet, const std::string& name, const std::string& expression);
// The text as an XPath string literal, whatever quotes it holds.
std::string XPathStringLiteral(const std::string& text);
