#pragma once
// The drawing interface every drawn site map paints through. Coordinates are
// pixels (y grows downward), colours 0x00BBGGRR with kNoColour for none, text
// UTF-8 and angles radians.
#include "Drawing/Palette.h"
#include "Platform/StringTypes.h"
#include "Platform/WinPort.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CDrawBitmap;
class CDrawFont;
class CDrawingStyle;

// Text flags. Right alignment wins over centring; bottom alignment wins over
// vertical centring; other bits are ignored.
inline constexpr int kTextCentre = 0x1;
inline constexpr int kTextRight = 0x2;
inline constexpr int kTextVCentre = 0x4;
inline constexpr int kTextBottom = 0x8;
inline constexpr int kTextSingleLine = 0x20;

// Pen styles.
inline constexpr int kPenNone = 0;
inline constexpr int kPenSolid = 1;
inline constexpr int kPenDotted = 2;
inline constexpr int kPenDashed = 3;

struct DrawPoint
{
    int64_t x = 0;
    int64_t y = 0;
};

struct TextExtent
{
    int64_t width = 0;
    int64_t height = 0;
};

// What a selection returns. A selection stays in force until the next one of
// its kind; destroying the state restores nothing.
class CDrawState
{
public:
    virtual ~CDrawState() = default;
};

// Extra attributes of a link, in key order.
using LinkAttributes = std::map<OsString, utfstring>;

class CDrawingContext
{
public:
    CDrawingContext() = default;
    CDrawingContext(const CDrawingContext&) = delete;
    CDrawingContext& operator=(const CDrawingContext&) = delete;
    virtual ~CDrawingContext() = default;

    virtual bool IsVector() const = 0;
    // The factor by which the context multiplies text measurements.
    virtual double GetScale() const = 0;
    // The style may be null.
    virtual void Begin(const CDrawingStyle* style, const RECT& bounds) = 0;
    virtual void End() = 0;
    virtual void BeginLink(const char* href, const char* label, const LinkAttributes& attributes) = 0;
    virtual void EndLink() = 0;
    // A frame width above 0 draws a frame around the image.
    virtual void DrawImageFlags(const CDrawBitmap& image, const RECT& rect, int64_t frameWidth) = 0;
    virtual void DrawImageAlpha(const CDrawBitmap& image, const RECT& rect, int64_t frameWidth,
                                int alpha) = 0;
    void DrawImage(const CDrawBitmap& image, const RECT& rect) { DrawImageFlags(image, rect, 0); }
    virtual void FillRectWithShadow(const RECT& rect, int64_t shadowSize) = 0;
    virtual void DrawText(const char* text, const RECT& rect, int flags) = 0;
    virtual void DrawTextWithHalo(const char* text, const RECT& rect, int flags) = 0;
    // Texts DrawText or DrawTextWithHalo will draw next, each in its
    // rectangle with the flags, in the current font: a context that lays
    // text out may do so ahead for all of them at once. The drawing is the
    // same either way; by default nothing is done ahead.
    virtual void PrepareTexts(const std::vector<std::pair<utfstring, RECT>>& texts, int flags)
    {
        (void)texts;
        (void)flags;
    }
    // Moves the bottom (and, without wrap, the right) of the rectangle to
    // fit the text.
    virtual void CalcTextRect(const char* text, RECT& rect, bool wrap) = 0;
    virtual TextExtent MeasureText(const char* text) = 0;
    virtual void FillRect(const RECT& rect, DrawColour colour) = 0;
    virtual void FrameRect(const RECT& rect, DrawColour colour) = 0;
    // Fills with the current brush, without an outline.
    virtual void Rectangle(const RECT& rect) = 0;
    virtual void Polygon(const DrawPoint* points, size_t count) = 0;
    virtual void MoveTo(int64_t x, int64_t y) = 0;
    virtual void LineTo(int64_t x, int64_t y) = 0;
    virtual void Ellipse(const RECT& bounds) = 0;
    virtual void Pie(const RECT& bounds, double startAngle, double endAngle) = 0;
    virtual void ExcludeClipRect(const RECT& rect) = 0;
    virtual CDrawState SelectBrush(DrawColour colour) = 0;
    virtual CDrawState SelectNullPen() = 0;
    virtual CDrawState SelectPen(int style, int64_t width, DrawColour colour) = 0;
    virtual CDrawState SetTextColour(DrawColour colour) = 0;
    virtual CDrawState SelectFont(const CDrawFont& font) = 0;
};
