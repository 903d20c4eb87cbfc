#pragma once
// The 3-D button map (style 0): the site as a navigation menu. The logo
// sits at the top over a row of large buttons, one per page the home page
// leads to; under each its subtree hangs as medium buttons with their own
// descendants listed between them as small ones. Dashed grey elbows join
// each button to its parent. The map always starts from the home page of
// the crawl's home site and has no sub-maps.
#include "Maps/LevelledMap.h"
#include "Maps/NetRes.h"

#include <memory>
#include <vector>

class CNetMapStyle;
class CTreePageStruct;

// Node kinds.
enum NetNodeKind : int32_t
{
    kNetLogo = 1,
    kNetFirstRow = 2,
    kNetSecondLevel = 3,
    kNetListEntry = 4,
};

// One laid-out page.
struct NetMapNode
{
    CPage* page = nullptr;
    int64_t parent = -1;
    int64_t level = 0;
    // The layout counters when the node was added.
    int64_t column = 0;
    int64_t row = 0;
    // The button's slot (anchors notes and the data legend) and the button.
    RECT cell{};
    RECT button{};
    int32_t kind = kNetLogo;
    bool visible = true;
};

class CNetMap : public CLevelledMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("NetM");
    static constexpr uint16_t kSchema = 3;

    // With a style: depth limit 13 and row-switch level 2, each one more
    // when the home site's home page links to one page only.
    explicit CNetMap(std::unique_ptr<CMapStyle> style = nullptr);
    ~CNetMap() override;

    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    void Create() override;
    // The sheets of a printout (CImageMap::PrintSheet).
    void PreparePrinting() override;
    void Redraw() override;
    void Draw(CDrawingContext& dc) override;
    void Save(const OsString* path, uint32_t flags, int depth) override;

    const std::vector<NetMapNode>& GetNodes() const { return m_nodes; }
    // The data chart's box of a node for the style's data style.
    RECT GetChartRect(const NetMapNode& node) const;
    // The icon's drawn size: within 80 by 30, divided by a whole factor.
    static void FitIcon(int64_t& width, int64_t& height);

private:
    CNetMapStyle* NetStyle() const;
    void MeasureColumnWidth();
    void AddNode(CTreePageStruct* treeNode, int64_t parent, int64_t level);
    void DrawNode(CDrawingContext& dc, const NetMapNode& node);
    void DrawConnector(CDrawingContext& dc, const NetMapNode& node);

    std::unique_ptr<CNetRes> m_images;
    std::vector<NetMapNode> m_nodes;
    int64_t m_column = 0;
    int64_t m_row = 0;
};
