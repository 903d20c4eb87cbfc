#pragma once
// The page-cloud map (style 4, "pagecloud"): the page tree as nested rings.
// The root sits in the middle, its shown children on a circle around it,
// each child's children on a smaller circle around that child, down the
// whole tree. Pictures fade with depth and become plain boxes from depth 3;
// labels go down to depth 4; dashed grey lines join each page to its
// parent. Pages at depth 1 with children get sub-maps rooted at them.
#include "Drawing/DrawFont.h"
#include "Maps/ImageMap.h"

#include <array>
#include <optional>
#include <vector>

class CCloudMapStyle;
class CTreePageStruct;

// One laid-out page.
struct CloudMapNode
{
    CPage* page = nullptr;
    // Index of the parent node; -1 for the root.
    int64_t parent = -1;
    int64_t depth = 0;
    int64_t subMap = 0;
    // The node's square box.
    RECT box{};
};

// The text look of one depth.
struct CloudMapLevel
{
    int64_t scale = 100;
    std::optional<CDrawFont> font;
    DrawColour textColour = 0;
    int64_t labelHeight = 0;
};

class CCloudMap : public CImageMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("CloM");
    static constexpr uint16_t kSchema = 3;
    static constexpr int kLevelCount = 5;

    // With a style: depth limit 13, 14 when the home page links to one page
    // only; the archive's empty map has 0 until it is read.
    explicit CCloudMap(std::unique_ptr<CMapStyle> style = nullptr);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    void Create() override;
    // The sheets of a printout (CImageMap::PrintSheet).
    void PreparePrinting() override;
    void Redraw() override;
    void Draw(CDrawingContext& dc) override;
    void Save(const OsString* path, uint32_t flags, int depth) override;
    int64_t GetSaveWeight() const override;

    const std::vector<CloudMapNode>& GetNodes() const { return m_nodes; }
    int64_t GetDepthLimit() const { return m_depthLimit; }
    // The scale of a depth in percent: 110 for the root, else 100 / depth.
    static int64_t ScaleOf(int64_t depth);
    // Rectangles within a node's box.
    RECT GetThumbnailRect(const CloudMapNode& node) const;
    RECT GetIconRect(const CloudMapNode& node) const;

private:
    void BuildLevels();
    size_t AddNode();
    void LayoutNode(CTreePageStruct* treeNode, int64_t x, int64_t y, std::optional<int64_t> radius,
                    int64_t depth, int64_t parent);
    void PlaceNode(CloudMapNode& node, int64_t x, int64_t y);
    void DrawNode(CDrawingContext& dc, const CloudMapNode& node);
    DrawPoint ThumbnailCentre(const CloudMapNode& node) const;

    int64_t m_depthLimit = 0;
    std::vector<CloudMapNode> m_nodes;
    std::vector<CloudMapLevel> m_levels;
    int64_t m_thumbWidth = 0;
    int64_t m_thumbHeight = 0;
};
