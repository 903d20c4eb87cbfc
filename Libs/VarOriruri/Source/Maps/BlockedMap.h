#pragma once
// The map of a crawl whose start site turned out to be blocked: no style
// can draw it, so its page is a report made by transforming the XML site
// map with the fixed stylesheet "_BlockedSite.htm.xsl". The map still holds
// the style that was chosen.
#include "Maps/SiteMap.h"

class CBlockedMap : public CSiteMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("BlkM");
    static constexpr uint16_t kSchema = CSiteMap::kSchema;

    explicit CBlockedMap(std::unique_ptr<CMapStyle> style = nullptr) : CSiteMap(std::move(style)) {}

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    void Create() override {}
    // The document; then (HtmlPage) the XML site map and the report page
    // beside it, and (Graphics) the "Report" images.
    void Save(const OsString* path, uint32_t flags, int depth) override;

    // The report stylesheet in the templates folder.
    static OsString GetXslPath();
};
