#pragma once
// The skyscraper map (style 6): the page tree as a city of towers seen from
// above at an angle. The root stands in the back corner, largest and
// tallest; its children along the two edges of the grid that run away from
// it; every tower's children fill the ground next to it, each level at half
// the size of the one above. The labels of the root's children line the
// left and right sides, joined to their towers by dotted leader lines.
#include "Maps/ImageMap.h"
#include "Maps/SimCell.h"

#include <memory>
#include <vector>

class CSimMapStyle;

class CSimMap : public CImageMap
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("SimM");
    static constexpr uint16_t kSchema = 3;
    // Cells and drawing buckets; a plot's coordinates stay below kGridLimit.
    static constexpr int64_t kCellCount = 15000;
    static constexpr int64_t kGridLimit = 7500;
    static constexpr int64_t kRootSize = 64;

    explicit CSimMap(std::unique_ptr<CMapStyle> style = nullptr);
    ~CSimMap() override;

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    void Create() override;
    void Redraw() override;
    void Draw(CDrawingContext& dc) override;
    void Save(const OsString* path, uint32_t flags, int depth) override;
    int64_t GetSaveWeight() const override;

    virtual int64_t NewSubMapNumber() { return NextSubMapNumber(); }
    virtual std::unique_ptr<CSimCell> NewCell() { return std::make_unique<CSimCell>(); }

    // The cells in use, the root first.
    int64_t GetCellCount() const { return m_count; }
    const CSimCell& GetCell(int64_t index) const { return *m_cells[static_cast<size_t>(index)]; }
    // Whether some page found no room (the cell or the grid limit).
    bool IsTruncated() const { return GetStoredFlags()[1] != 0; }
    int64_t GetCanvasWidth() const { return m_canvasWidth; }
    int64_t GetCanvasHeight() const { return m_canvasHeight; }

    // The screen projection of a ground point at a height.
    double ScreenX(double gx, double gy) const;
    double ScreenY(double gx, double gy, double z) const;
    // Screen x of a cell's back corner and y of its left and right corners.
    int64_t BackX(const CSimCell& cell) const;
    int64_t GroundY(const CSimCell& cell) const;
    int64_t GetTallest() const { return m_tallest; }
    const CSimMapStyle& SimStyle() const;
    // The tower of a cell in the colour; its top face and outline on request.
    void DrawTower(CDrawingContext& dc, const CSimCell& cell, DrawColour colour, bool top, bool outline);
    // The label box of a child of the root.
    RECT GetLabelBox(CDrawingContext& dc, const CSimCell& cell);
    // The sub-map marker's box on a cell's roof.
    RECT GetMarkerBox(const CSimCell& cell) const;

private:
    void BuildCells();
    void PlaceCell(CSimCell& cell, int64_t x, int64_t y, uint8_t orientation, int64_t size, int64_t depth);
    void PlaceTree(CSimCell& cell, int64_t x, int64_t y, uint8_t orientation, int64_t size, int64_t depth);
    void DrawRootLabel(CDrawingContext& dc);
    void DrawChildLabel(CDrawingContext& dc, const CSimCell& cell);
    void SetTruncated() { SetStoredFlag(1, 1); }

    std::vector<std::unique_ptr<CSimCell>> m_cells;
    // Bucket x + y lists the placed cells whose plot starts there.
    std::vector<CSimCell*> m_bucketHeads;
    std::vector<CSimCell*> m_bucketTails;
    int64_t m_count = 0;
    int64_t m_xExtent = 0;
    int64_t m_yExtent = 0;
    int64_t m_tallest = 0;
    int64_t m_diagonal = 0;
    int64_t m_canvasWidth = 0;
    int64_t m_canvasHeight = 0;
    int64_t m_xShift = 0;
};
