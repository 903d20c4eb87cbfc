#pragma once
// The table-of-contents map (style 3): the page tree as one line of links
// per page, indented by depth, in a font that gets smaller with depth,
// with the new-page icon and the page's notes, poured into the HTML map
// template.
#include "Maps/ListMapPage.h"
#include "Maps/SiteMap.h"

#include <utility>
#include <vector>

class CTocMap : public CSiteMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("TocM");
    static constexpr uint16_t kSchema = CSiteMap::kSchema;
    // Entries are never set in a smaller font than this.
    static constexpr int64_t kSmallestFontSize = 8;

    explicit CTocMap(std::unique_ptr<CMapStyle> style = nullptr);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    // Collects the entries: the page tree in pre-order from the home page,
    // down to the depth limit less one.
    void Create() override;
    void Save(const OsString* path, uint32_t flags, int depth) override;

    void OpenHtml(const OsString& htmlPath);
    void CloseHtml();

    int64_t GetDepthLimit() const { return m_depthLimit; }
    const std::vector<std::pair<const CPage*, int64_t>>& GetEntries() const { return m_entries; }

private:
    void Collect(const CPage* page, int64_t depth);
    void WriteEntries();

    int64_t m_depthLimit = 0;
    std::vector<std::pair<const CPage*, int64_t>> m_entries;
    CListMapPage m_page;
};

// Whether the page's last-modified time lies within the settings' days of
// new pages.
bool IsRecentlyModified(const CPage& page);
