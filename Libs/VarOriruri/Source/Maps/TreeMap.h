#pragma once
// The tree-view map (style 5): the page tree as an expandable HTML list,
// with connector images drawing the branches, a toggle in front of every
// page with children and a short script that opens and closes a branch.
// Branches down to the style's expansion depth start open.
#include "Maps/ListMapPage.h"
#include "Maps/SiteMap.h"

class CTreePageStruct;

class CTreeMap : public CSiteMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("TreM");
    static constexpr uint16_t kSchema = CSiteMap::kSchema;

    explicit CTreeMap(std::unique_ptr<CMapStyle> style = nullptr);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    // The list is written straight from the page tree when saved.
    void Create() override {}
    // The document; then (HtmlPage) the page, and (Graphics) the "treeview"
    // images beside it.
    void Save(const OsString* path, uint32_t flags, int depth) override;

    void OpenHtml(const OsString& htmlPath);
    // One list item and, below the depth limit, its children.
    void WriteNode(const CPage* page, int64_t depth);
    void CloseHtml();

    int64_t GetDepthLimit() const { return m_depthLimit; }

private:
    int64_t ExpansionDepth() const;

    int64_t m_depthLimit = 0;
    CListMapPage m_page;
};
