#pragma once
// The drawing context that turns every drawing call into SVG elements of an
// XML document. It cannot measure text: between Begin and End it owns a
// measuring context that breaks and measures text as the text engine lays it
// out, in points, which this context turns into pixels at 96 per 72.
//
// Use: create on the owner's document, Begin, drawing calls, End, delete.
#include "Drawing/TextMeasuringContext.h"

#include <libxml/tree.h>

#include <map>
#include <memory>

class CXmlDoc;

class CSvgDrawingContext : public CDrawingContext
{
public:
    explicit CSvgDrawingContext(CXmlDoc& document);
    ~CSvgDrawingContext() override;

    bool IsVector() const override { return true; }
    double GetScale() const override { return 1.0; }
    void Begin(const CDrawingStyle* style, const RECT& bounds) override;
    void End() override;
    void BeginLink(const char* href, const char* label, const LinkAttributes& attributes) override;
    void EndLink() override;
    void DrawImageFlags(const CDrawBitmap& image, const RECT& rect, int64_t frameWidth) override;
    void DrawImageAlpha(const CDrawBitmap& image, const RECT& rect, int64_t frameWidth, int alpha) override;
    // The shadow size is not used: the shadow is a CSS box shadow.
    void FillRectWithShadow(const RECT& rect, int64_t shadowSize) override;
    void DrawText(const char* text, const RECT& rect, int flags) override;
    void DrawTextWithHalo(const char* text, const RECT& rect, int flags) override;
    void PrepareTexts(const std::vector<std::pair<utfstring, RECT>>& texts, int flags) override;
    void CalcTextRect(const char* text, RECT& rect, bool wrap) override;
    TextExtent MeasureText(const char* text) override;
    void FillRect(const RECT& rect, DrawColour colour) override;
    void FrameRect(const RECT& rect, DrawColour colour) override;
    void Rectangle(const RECT& rect) override;
    void Polygon(const DrawPoint* points, size_t count) override;
    void MoveTo(int64_t x, int64_t y) override;
    void LineTo(int64_t x, int64_t y) override;
    void Ellipse(const RECT& bounds) override;
    void Pie(const RECT& bounds, double startAngle, double endAngle) override;
    void ExcludeClipRect(const RECT& rect) override;
    CDrawState SelectBrush(DrawColour colour) override;
    CDrawState SelectNullPen() override;
    CDrawState SelectPen(int style, int64_t width, DrawColour colour) override;
    CDrawState SetTextColour(DrawColour colour) override;
    CDrawState SelectFont(const CDrawFont& font) override;

private:
    // What the selections set, and what the root element carries.
    struct State
    {
        DrawColour textColour = 0x000000;
        DrawColour haloColour = 0xFFFFFF;
        DrawColour brushColour = 0xFFFFFF;
        DrawColour penColour = 0x000000;
        int penStyle = kPenSolid;
        int64_t clipPathCount = 0;
        int64_t penWidth = 1;
        double fontSize = 0;
        int64_t penX = 0;
        int64_t penY = 0;
        utfstring fontFamily;
    };

    // A new element in the SVG namespace, appended under the current node.
    xmlNodePtr AddElement(const char* name);
    static void SetAttribute(xmlNodePtr element, const char* name, const utfstring& value);
    void SetFill(xmlNodePtr element, DrawColour colour) const;
    static void SetStroke(xmlNodePtr element, DrawColour colour, int64_t width, int style);
    static void SetBox(xmlNodePtr element, const RECT& rect);
    void SetFont(xmlNodePtr element, const utfstring& family, double size) const;
    void AddImage(const CDrawBitmap& image, const RECT& rect, const int* alpha);
    void DrawTextLines(const char* text, const RECT& rect, int flags, DrawColour halo);

    CXmlDoc& m_document;
    xmlNodePtr m_current = nullptr;
    xmlNsPtr m_namespace = nullptr;
    State m_state;
    State m_root;
    std::unique_ptr<CTextMeasuringContext> m_measure;
    // The data URIs of the SVG image files drawn so far, by path: a map
    // draws the same few status images on every page.
    std::map<OsString, utfstring> m_svgImageUris;
};
