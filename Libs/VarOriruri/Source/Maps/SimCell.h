#pragma once
// One tower of the skyscraper map: a page on a square plot of the grid,
// with its place among its parent's children, the cursors that hand out
// the ground next to it to its own children, and its size.
#include "Drawing/DrawingContext.h"
#include "Platform/StringTypes.h"

#include <cstdint>

class CPage;
class CSimMap;

class CSimCell
{
public:
    CSimCell() = default;
    CSimCell(const CSimCell&) = delete;
    CSimCell& operator=(const CSimCell&) = delete;
    virtual ~CSimCell() = default;

    // Draws the tower and, for a cell with a sub-map value, its marker.
    virtual void Draw(CDrawingContext& dc, CSimMap& map);
    // The text unchanged; no output of the map asks it.
    virtual utfstring GetAltText(const CSimMap&, const utfstring& text) const { return text; }
    // The number the style's drop height scales into the tower's height.
    virtual int16_t GetHeightBase(int64_t size) const { return static_cast<int16_t>(size); }

    // Every field zero; the index is set again.
    void Reset(int64_t cellIndex);

    CPage* page = nullptr;
    // Next cell in the same drawing bucket.
    CSimCell* next = nullptr;
    // Index range of the children in the cell array (empty when last < first).
    int64_t firstChild = 0;
    int64_t lastChild = -1;
    // 0 none, -1 link up to the top map, N sub-map number.
    int64_t subMap = 0;
    int64_t descendants = 0;
    CSimCell* parent = nullptr;
    // Next ground positions on the x side (A) and the y side (B).
    DrawPoint cursorA{};
    DrawPoint cursorB{};
    int64_t index = 0;
    int64_t labelRank = 0;
    // Grid position of the plot's back corner.
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
    int64_t step = 0;
    int64_t depth = 0;
    // 1 placed from cursor A (x side), 0 from cursor B (y side).
    uint8_t orientation = 0;
    uint8_t placed = 0;
};
