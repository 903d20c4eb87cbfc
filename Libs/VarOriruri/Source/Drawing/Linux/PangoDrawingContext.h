#pragma once
// The measuring context over Pango on cairo: a 100 by 100 pixel scratch
// bitmap, Pango at 72 dots per inch so that one unit is one point, and no
// hinting, so that sizes do not depend on the screen.
#include "Drawing/DrawFont.h"
#include "Drawing/TextMeasuringContext.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

struct _cairo;
struct _cairo_surface;
struct _PangoContext;
struct _PangoLayout;

class CPangoDrawingContext : public CTextMeasuringContext
{
public:
    explicit CPangoDrawingContext(double scale);
    ~CPangoDrawingContext() override;

    bool IsVector() const override { return false; }
    double GetScale() const override { return m_scale; }
    void Begin(const CDrawingStyle* style, const RECT& bounds) override;
    void End() override;
    // Wrapping breaks at the rectangle's width in pixels, the width the
    // drawn text breaks at.
    void CalcTextRect(const char* text, RECT& rect, bool wrap) override;
    TextExtent MeasureText(const char* text) override;
    CDrawState SetTextColour(DrawColour colour) override;
    CDrawState SelectFont(const CDrawFont& font) override;
    std::vector<TextLine> BreakLines(const char* text, int flags, double width) override;
    // A few threads, each with a context of its own in this context's font,
    // break the texts in the order asked while the drawing goes on; the
    // drawing breaks a text itself when it gets there first, and waits for
    // one a thread is breaking. A thread that cannot be made leaves its
    // share to the others and the drawing.
    void BreakLinesAhead(const std::vector<LineBreakRequest>& requests) override;

    // This context only measures: the drawing operations draw nothing.
    void BeginLink(const char*, const char*, const LinkAttributes&) override {}
    void EndLink() override {}
    void DrawImageFlags(const CDrawBitmap&, const RECT&, int64_t) override {}
    void DrawImageAlpha(const CDrawBitmap&, const RECT&, int64_t, int) override {}
    void FillRectWithShadow(const RECT&, int64_t) override {}
    void DrawText(const char*, const RECT&, int) override {}
    void DrawTextWithHalo(const char*, const RECT&, int) override {}
    void FillRect(const RECT&, DrawColour) override {}
    void FrameRect(const RECT&, DrawColour) override {}
    void Rectangle(const RECT&) override {}
    void Polygon(const DrawPoint*, size_t) override {}
    void MoveTo(int64_t, int64_t) override {}
    void LineTo(int64_t, int64_t) override {}
    void Ellipse(const RECT&) override {}
    void Pie(const RECT&, double, double) override {}
    void ExcludeClipRect(const RECT&) override {}
    CDrawState SelectBrush(DrawColour) override { return {}; }
    CDrawState SelectNullPen() override { return {}; }
    CDrawState SelectPen(int, int64_t, DrawColour) override { return {}; }

private:
    struct LayoutDeleter
    {
        void operator()(_PangoLayout* layout) const;
    };
    using Layout = std::unique_ptr<_PangoLayout, LayoutDeleter>;

    // A layout of the text in the current font with the alignment of the
    // flags; wrapped at the width in points when it is not negative.
    Layout MakeLayout(const utfstring& text, int flags, double width) const;
    // The text with line breaks written in where a word wider than the
    // layout's width had to be broken between its characters; the text
    // itself when every line fits.
    utfstring BreakWideWords(_PangoLayout* layout, const utfstring& text) const;
    // The layout's suggested size in points.
    static void GetLayoutSize(_PangoLayout* layout, double& width, double& height);
    // What the lines of a sanitised text broken ahead are kept under: the
    // current font, the flags, the width and the text.
    std::string AheadKey(const utfstring& text, int flags, double width) const;
    // The lines of a sanitised text, broken in the current font.
    std::vector<TextLine> BreakLinesNow(const utfstring& clean, int flags, double width) const;
    // The lines of a sanitised text asked for ahead in the current font:
    // kept, broken by a helper (waiting for it when it is under way), or
    // broken here when no helper has taken it yet. None when it was not
    // asked for.
    std::optional<std::vector<TextLine>> TakeBrokenAhead(const utfstring& clean, int flags, double width);
    // Waits for the helpers of the texts asked for ahead and keeps their
    // lines with those kept before.
    void KeepBrokenAhead();

    _cairo_surface* m_surface = nullptr;
    _cairo* m_cairo = nullptr;
    _PangoContext* m_pango = nullptr;
    std::optional<CDrawFont> m_font;
    // The last text measured and its size, while the font stays (a map
    // measures the same line height for every node it draws).
    std::optional<std::pair<utfstring, TextExtent>> m_lastMeasure;
    // The current font's description as text (empty without a font).
    std::string m_fontKey;
    // The lines broken ahead of earlier drawings, by AheadKey.
    std::unordered_map<std::string, std::vector<TextLine>> m_aheadLines;
    // The texts being broken ahead of this drawing.
    struct CAhead;
    std::unique_ptr<CAhead> m_ahead;
    DrawColour m_textColour = 0x000000;
    double m_scale;
};
