#pragma once
// The grid map (style 1, "brisane"): the page tree as a grid of framed
// thumbnails. The root stands in the top row with the pages above it to its
// left; the next level stands one under the other in the column to its
// right; the level after that side by side to the right of its parent, a
// little lower. Dotted connectors lead from each page to its children;
// pages of the first level with grandchildren get sub-maps.
#include "Maps/LevelledMap.h"

#include <vector>

class CGridMapStyle;
class CTreePageStruct;

// One laid-out page.
struct GridMapNode
{
    CPage* page = nullptr;
    // Index of the node a connector comes from; -1 for none.
    int64_t parent = -1;
    // -1 for the pages above the root, 0 the root, 1, 2, ... below it.
    int64_t depth = 0;
    // The node's cell.
    RECT box{};
    int64_t subMap = 0;
    bool visible = true;
};

class CGridMap : public CLevelledMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("GrdM");
    static constexpr uint16_t kSchema = 3;

    // With a style: depth limit 3 and row-switch level 2; the archive's
    // empty map has both 0 until it is read.
    explicit CGridMap(std::unique_ptr<CMapStyle> style = nullptr);

    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    void Create() override { Redraw(); }
    // The sheets of a printout (CImageMap::PrintSheet).
    void PreparePrinting() override;
    void Redraw() override;
    void Draw(CDrawingContext& dc) override;
    void Save(const OsString* path, uint32_t flags, int depth) override;
    int64_t GetSaveWeight() const override;

    const std::vector<GridMapNode>& GetNodes() const { return m_nodes; }
    // The picture of a node, centred in its cell's width, at its top.
    RECT GetPictureRect(const GridMapNode& node) const;
    // The sub-map icon right of the picture.
    RECT GetIconRect(const GridMapNode& node) const;

private:
    const CGridMapStyle& GridStyle() const;
    // Adds the nodes of the pages above the root; their number.
    int64_t LayoutAncestors(CTreePageStruct* root);
    void LayoutNode(CTreePageStruct* treeNode, int64_t parent, int64_t column, int64_t row, int64_t depth);
    void ExtendByNode(const GridMapNode& node);
    void DrawNode(CDrawingContext& dc, const GridMapNode& node);
    // Where the node's label is drawn, two lines of the height high.
    RECT GetLabelRect(const GridMapNode& node, int64_t lineHeight) const;

    std::vector<GridMapNode> m_nodes;
    // The measures of the last layout: thumbnail size, pitches and drop.
    int64_t m_thumbWidth = 0;
    int64_t m_thumbHeight = 0;
    int64_t m_pitch = 0;
    int64_t m_rowPitch = 0;
    int64_t m_drop = 0;
};
