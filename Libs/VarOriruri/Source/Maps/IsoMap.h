#pragma once
// The isometric map (style 2): the page tree as a small three-dimensional
// scene. The root stands at the front, its shown children in one row
// behind it, one column each, and each child's own children stacked behind
// it like a deck of cards; every page is a thumbnail standing on a bevelled
// floor tile with its label under it. The pages above a sub-map's root
// stand in front of it; children with further descendants get sub-maps.
#include "Drawing/DrawingContext.h"
#include "Maps/LevelledMap.h"

#include <array>
#include <vector>

class CIsoMapStyle;
class CTreePageStruct;

// One laid-out page.
struct IsoMapNode
{
    CPage* page = nullptr;
    // Index of the parent node; -1 for none.
    int64_t parent = -1;
    // -1 for the pages above the root, 0 the root, 1 its children, ...
    int64_t level = 0;
    // The column slot; the thumbnail hangs from its top.
    RECT rect{};
    // Floor tile: front-left, front-right, back-right, back-left.
    std::array<DrawPoint, 4> tile{};
    // Anchors of the lines to the children.
    DrawPoint connectorStart{};
    DrawPoint connectorEnd{};
    int64_t subMap = 0;
    bool visible = true;
};

class CIsoMap : public CLevelledMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("IsoM");
    static constexpr uint16_t kSchema = 3;
    // Sine and cosine of 45 degrees as the layout has always computed them
    // (from pi taken as 3.1415926535).
    static constexpr double kSin45 = 0.7071067811706742;
    static constexpr double kCos45 = 0.7071067812024209;
    static constexpr int kShadeLayers = 4;

    // With a style: depth limit 3 and row-switch level 2; the archive's
    // empty map has both 0 until it is read.
    explicit CIsoMap(std::unique_ptr<CMapStyle> style = nullptr);

    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    void Create() override { Redraw(); }
    // The sheets of a printout (CImageMap::PrintSheet).
    void PreparePrinting() override;
    void Redraw() override;
    void Draw(CDrawingContext& dc) override;
    void Save(const OsString* path, uint32_t flags, int depth) override;
    int64_t GetSaveWeight() const override;

    const std::vector<IsoMapNode>& GetNodes() const { return m_nodes; }
    // The thumbnail of a node: centred in its width, hanging from its top.
    RECT GetThumbnailRect(const IsoMapNode& node) const;

private:
    // The layout's measures from the settings and the style.
    struct Measures
    {
        int64_t thumbWidth = 0;
        int64_t thumbHeight = 0;
        int64_t width = 0;
        int64_t pitch = 0;
        int64_t rowPitch = 0;
        int64_t spacing = 0;
        int64_t baseY = 0;
    };

    const CIsoMapStyle& IsoStyle() const;
    Measures GetMeasures() const;
    void Layout();
    void LayoutTree(CTreePageStruct* node, int64_t parent, int64_t column, int64_t row, int64_t level);
    void PlaceNode(IsoMapNode& node, int64_t column, int64_t row, int64_t childCount);
    void DrawConnectors(CDrawingContext& dc);
    void DrawTilesAndLabels(CDrawingContext& dc);
    void DrawNode(CDrawingContext& dc, const IsoMapNode& node);
    RECT GetIconRect(const IsoMapNode& node) const;
    RECT GetLegendRect(const IsoMapNode& node) const;
    RECT GetWhatsNewRect(const IsoMapNode& node) const;

    std::vector<IsoMapNode> m_nodes;
    // While laying out: the ancestors of the root.
    int64_t m_ancestorCount = 0;
    Measures m_measures;
};
