#pragma once
// The base of the drawn maps: a drawing surface (an SVG document), a
// drawing context for one drawing pass, the extent of what was laid out,
// the map page "map.htm" with the drawing inline, the drawing saved beside
// it as ".svg", and the charts of a page's imported data.
//
// A style's Redraw: ResetExtent; lay out, ExtendExtent for every item;
// CreateSurface (extent size); shift the nodes to the origin; BeginDrawing;
// Draw; EndDrawing. Save: CSiteMap::Save, SaveSvg (Graphics), then OpenHtml,
// the nodes' sub-maps and CloseHtml (HtmlPage).
#include "Drawing/DrawingContext.h"
#include "Drawing/SvgDocument.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Maps/SiteMap.h"

#include <memory>
#include <sstream>
#include <vector>

class CTreePageStruct;

class CImageMap : public CSiteMap
{
public:
    // The colours of the data charts, used in this order and repeated.
    static constexpr DrawColour kChartColours[5] = {0x42005A, 0x312029, 0x6B5900, 0x6B8600, 0x00B68C};

    explicit CImageMap(std::unique_ptr<CMapStyle> style);
    ~CImageMap() override;

    void Save(const OsString* path, uint32_t flags, int depth) override;
    void EraseBackground(CDrawingContext& dc, const RECT& rect) override;
    int64_t GetSaveWeight() const override { return 2; }
    bool IsImageMap() const override { return true; }
    int GetOutputKind() const override { return 1; }
    RECT GetDrawingBounds() const override { return m_bounds; }
    // Draws the map into the context; every drawn map has its own.
    virtual void Draw(CDrawingContext&) {}

    // The sheets: one for each page of the print list, at least one. The
    // sheet of the root page (or the only sheet) is this map's drawing; the
    // sheet of another page is the drawing of the sub-map headed by it,
    // made for the sheet and deleted again.
    int64_t GetPrintSheetCount() const override;
    utfstring PrintSheet(int64_t sheet) override;
    const std::vector<CPage*>& GetPrintList() const { return m_printList; }

    void ResetExtent();
    // Grows the extent by the rectangle and sizes the page setup to it.
    bool ExtendExtent(const RECT& rect);
    const RECT& GetExtent() const { return m_extent; }
    // Bounds (0, 0, width, height) and a new, empty SVG document.
    void CreateSurface(int64_t width, int64_t height);
    void ReleaseSurface() {}
    // A new drawing context on the SVG document, begun; kept until
    // EndDrawing ends and deletes it.
    CDrawingContext* BeginDrawing();
    void EndDrawing();
    virtual void OnBeginDraw() {}
    virtual void OnEndDraw() {}
    const CSvgDocument& GetSvgDocument() const { return m_svg; }

    void DrawShadow(CDrawingContext& dc, const RECT& rect, int64_t size);
    void DrawText(CDrawingContext& dc, const char* text, const RECT& rect, int flags);
    void DrawTextWithHalo(CDrawingContext& dc, const char* text, const RECT& rect, int flags);
    // One chart of the page's data by the style's dataStyle; alpha (0..255)
    // fades the frame toward white.
    void DrawPageData(CDrawingContext& dc, const CPage* page, const CMapStyle& style, const RECT& rect,
                      int alpha);
    // The names of the page's data columns with their colour swatches.
    void DrawDataLegend(CDrawingContext& dc, const CPage* page, const CMapStyle& style, const RECT& rect);

    // The map page: the template's head and the drawing; then the styles'
    // extra text (may be null) and the template's tail. The page replaces
    // the file at the path only once CloseHtml has written it whole.
    void OpenHtml(const OsString& htmlPath, uint32_t flags);
    void CloseHtml(const char* extra);
    // Area hooks of the map page; the links are inside the drawing.
    virtual void AddLink(const CPage*, const RECT&) {}
    virtual void AddSubMapArea(int64_t, const RECT&) {}
    virtual void AddDisabledSubMapArea(int64_t, const RECT&) {}
    // The drawing as UTF-8 SVG beside the page, with the extension ".svg".
    void SaveSvg(const OsString& htmlPath, uint32_t flags);

protected:
    // Fills the print list: the root page, then, for each listed page in
    // order (pages added on the way included), each of its shown children
    // that heads a sub-map by the style's rule.
    void CollectPrintPages(bool (*headsSubMap)(const CTreePageStruct& node));
    // Saves the sub-maps of the nodes that carry one, in node order, while
    // the map page is open.
    virtual void SaveSubMaps(uint32_t, int) {}

private:
    std::unique_ptr<CDrawingContext> m_context;
    CSvgDocument m_svg;
    RECT m_bounds{};
    RECT m_extent{};
    bool m_hasExtent = false;
    // The map page while it is written.
    std::unique_ptr<CReplacingFile> m_htmlFile;
    std::ostringstream m_htmlText;
    OsString m_htmlTemplate;
    std::vector<CPage*> m_printList;
};
