#pragma once
// The drawing context that turns every drawing call into SVG elements of an
// SVG document, written in the order they are drawn. It cannot measure text: between Begin and End it owns a
// measuring context that breaks and measures text as the text engine lays it
// out, in points, which this context turns into pixels at 96 per 72.
//
// Use: create on the owner's document, Begin, drawing calls, End, delete.
#include "Drawing/TextMeasuringContext.h"

#include <map>
#include <memory>

class CSvgDocument;

class CSvgDrawingContext : public CDrawingContext
{
public:
    explicit CSvgDrawingContext(CSvgDocument& document);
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

    // A new element, appended under the current one; the attributes set
    // next are its own.
    void AddElement(const char* name);
    // Makes the element added last the current one, which takes the
    // elements added next.
    void EnterElement();
    void SetAttribute(const char* name, const utfstring& value);
    void SetFill(DrawColour colour);
    void SetStroke(DrawColour colour, int64_t width, int style);
    void SetBox(const RECT& rect);
    void SetFont(const utfstring& family, double size);
    void AddImage(const CDrawBitmap& image, const RECT& rect, const int* alpha);
    void DrawTextLines(const char* text, const RECT& rect, int flags, DrawColour halo);

    CSvgDocument& m_document;
    // How deep the current element lies in the document (the root is 1);
    // 0 outside a drawing.
    size_t m_current = 0;
    State m_state;
    State m_root;
    std::unique_ptr<CTextMeasuringContext> m_measure;
    // The data URIs of the SVG image files drawn so far, by path: a map
    // draws the same few status images on every page.
    std::map<OsString, utfstring> m_svgImageUris;
};
