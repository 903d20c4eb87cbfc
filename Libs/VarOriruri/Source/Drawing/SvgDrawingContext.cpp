/*
 * Translates drawing calls into SVG elements written straight into a CSvgDocument. Begin opens an
 * svg element and keeps its font and colour in m_root; later elements leave out a font or fill
 * that they inherit from there. m_current is the depth of the element that new ones go into, and
 * at 0 no drawing is under way and the drawing methods add nothing. Pen, brush, font and colour
 * are only remembered in m_state and show in elements added afterwards. Attributes have to be set
 * before an element gets content, as the document ignores later ones.
 */
#include "Drawing/SvgDrawingContext.h"

#include "Drawing/BitmapFile.h"
#include "Drawing/CssFontFamily.h"
#include "Drawing/DrawBitmap.h"
#include "Drawing/DrawFont.h"
#include "Drawing/DrawingStyle.h"
#include "Drawing/SvgDocument.h"
#include "Foundation/Text/Base64.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"

#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

namespace
{
constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char* kXlinkNamespace = "http://www.w3.org/1999/xlink";

// A map writes numbers for every node it draws: they are spelt as printf's
// "%ld" and "%f" spell them, without its formatting machinery.
utfstring Decimal(int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return utfstring(buffer, end);
}

utfstring Fixed(double value)
{
    // The largest finite double has 309 digits before the point and needs 317 characters with
    // sign, point and six decimals. The fallback below is thus for infinities and NaN. 12.5 gives
    // 12.500000.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc() || !std::isfinite(value))
        return FormatString("%f", value);
    return utfstring(buffer, result.ptr);
}

// Writes #rrggbb from a value with red in the low byte: 0x3399FF becomes #ff9933. SetFill deals
// with kNoColour beforehand, since here it would come out as #ffffff.
utfstring ColourText(DrawColour colour)
{
    constexpr char kDigits[] = "0123456789abcdef";
    const auto c = static_cast<uint32_t>(colour);
    utfstring text = "#";
    for (const uint32_t part : {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF})
    {
        text += kDigits[part >> 4];
        text += kDigits[part & 0xF];
    }
    return text;
}

// The whole file, or nothing when it cannot be read.
bool ReadFileBytes(const OsString& path, std::string& bytes)
{
    std::ifstream file(OsToNarrow(path), std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    // An empty file counts as read: copying no characters marks content as failed, not file, so
    // bytes becomes empty and the answer is true.
    if (file.bad())
        return false;
    bytes = content.str();
    return true;
}

// The image as a data URI: its SVG twin when it has one, else the image as
// PNG. Empty when the file or the image cannot be read or encoded.
utfstring ImageDataUri(const CDrawBitmap& image)
{
    std::string bytes;
    // An SVG twin that cannot be read gives an empty result; the PNG is not tried in its place.
    if (!image.m_svgPath.empty())
        return ReadFileBytes(image.m_svgPath, bytes) ? "data:image/svg+xml;base64," + EncodeBase64(bytes)
                                                     : "";
    return EncodePng(image.m_image, bytes) ? "data:image/png;base64," + EncodeBase64(bytes) : "";
}

// The width in points that a text drawn in the rectangle breaks at.
double TextWidthInPoints(const RECT& rect)
{
    return static_cast<double>(rect.right - rect.left) * 72.0 / 96.0;
}
} // namespace

CSvgDrawingContext::CSvgDrawingContext(CSvgDocument& document) : m_document(document)
{
    // SVG fills with black when no fill is given, so until a style is known black can be left out.
    m_root.textColour = 0;
}

CSvgDrawingContext::~CSvgDrawingContext() = default;

// Adds a child to the element at depth m_current. Closing down to that depth first ends the
// previous sibling with whatever was opened inside it; the new element stays open to take
// attributes and is closed by a later call.
void CSvgDrawingContext::AddElement(const char* name)
{
    // The elements added under the current one since are complete.
    while (m_document.Depth() > m_current)
        m_document.CloseElement();
    m_document.OpenElement(name);
}

// Makes the element added last the parent of the next ones. The way back is EndLink, or restoring
// a saved m_current as DrawTextLines does.
void CSvgDrawingContext::EnterElement()
{
    m_current = m_document.Depth();
}

void CSvgDrawingContext::SetAttribute(const char* name, const utfstring& value)
{
    m_document.SetAttribute(name, value);
}

void CSvgDrawingContext::SetFill(DrawColour colour)
{
    // The drawing's svg element carries this colour already, and its children inherit it.
    if (colour == m_root.textColour)
        return;
    SetAttribute("fill", colour == kNoColour ? "none" : ColourText(colour));
}

void CSvgDrawingContext::SetStroke(DrawColour colour, int64_t width, int style)
{
    // SVG draws no stroke unless told to, so the null pen needs no attribute.
    if (style == kPenNone)
        return;
    SetAttribute("stroke", ColourText(colour));
    SetAttribute("stroke-width", Decimal(width));
    if (style == kPenDashed)
        SetAttribute("stroke-dasharray", "2, 2");
    else if (style == kPenDotted)
        SetAttribute("stroke-dasharray", "1, 1");
}

void CSvgDrawingContext::SetBox(const RECT& rect)
{
    // The half pixel puts the edges on pixel centres, where a one-pixel stroke covers whole
    // pixels: left 10 becomes 10.500000. Width and height are not shifted.
    SetAttribute("x", Fixed(static_cast<double>(rect.left) + 0.5));
    SetAttribute("y", Fixed(static_cast<double>(rect.top) + 0.5));
    SetAttribute("width", Fixed(static_cast<double>(rect.right - rect.left)));
    SetAttribute("height", Fixed(static_cast<double>(rect.bottom - rect.top)));
}

void CSvgDrawingContext::SetFont(const utfstring& family, double size)
{
    if (size > 0 && size != m_root.fontSize)
        SetAttribute("font-size", FormatString("%fpt", size));
    if (!family.empty() && family != m_root.fontFamily)
        SetAttribute("font-family", FormatCssFontFamily(family.c_str()));
}

void CSvgDrawingContext::Begin(const CDrawingStyle* style, const RECT& bounds)
{
    m_measure = CTextMeasuringContext::Create(CTextMeasuringContext::kPixelScale);
    m_measure->Begin(style, bounds);

    // A drawing after the first goes inside the document's root.
    while (m_document.Depth() > 1)
        m_document.CloseElement();
    m_document.OpenElement("svg", {{"", kSvgNamespace}, {"xlink", kXlinkNamespace}});
    // This is 1 for the first drawing in the document and 2 for a later one inside the root. With
    // no document open it is 0, which turns the drawing methods off.
    m_current = m_document.Depth();
    SetAttribute("width", Fixed(static_cast<double>(bounds.right - bounds.left)));
    SetAttribute("height", Fixed(static_cast<double>(bounds.bottom - bounds.top)));
    if (!style)
        return;

    m_state.fontFamily = style->GetFontFamily();
    m_state.fontSize = static_cast<double>(style->GetFontPointSize());
    const DrawColour colour = style->GetFontColour();
    m_state.textColour = colour == kNoColour ? GetDefaultTextColour() : colour;

    // With these values in m_root, SetFont and SetFill below write the style out instead of
    // dropping it as inherited. m_root takes over the state only afterwards; copied earlier, it
    // would leave the svg element without font and colour.
    m_root.fontSize = 0;
    m_root.fontFamily.clear();
    m_root.textColour = kNoColour;
    SetFont(m_state.fontFamily, m_state.fontSize);
    SetFill(m_state.textColour);
    m_root = m_state;
}

void CSvgDrawingContext::End()
{
    if (m_measure)
        m_measure->End();
    m_measure.reset();
    // The root stays open so that another drawing can go inside it; the document supplies the
    // missing end tags when its text is taken.
    while (m_document.Depth() > 1)
        m_document.CloseElement();
    m_current = 0;
}

void CSvgDrawingContext::BeginLink(const char* href, const char* label, const LinkAttributes& attributes)
{
    if (!m_current)
        return;
    AddElement("a");
    SetAttribute("href", MakeXmlText(href));
    if (label && *label)
        SetAttribute("aria-label", MakeXmlText(label));
    for (const auto& [name, value] : attributes)
    {
        // Attribute names come from the maps; one that is no XML name is
        // left out rather than written broken.
        const utfstring attribute = OsToUtf8(name);
        if (xmlValidateQName(reinterpret_cast<const xmlChar*>(attribute.c_str()), 0) == 0)
            SetAttribute(attribute.c_str(), MakeXmlText(value.c_str()));
    }
    EnterElement();
}

void CSvgDrawingContext::EndLink()
{
    // Only the parent level moves back; the link's element is closed by the next AddElement or by
    // End. The guard keeps an extra call from reaching 0, which would stop further drawing.
    if (m_current > 1)
        --m_current;
}

void CSvgDrawingContext::AddImage(const CDrawBitmap& image, const RECT& rect, const int* alpha)
{
    AddElement("image");
    if (image.m_svgPath.empty())
        SetAttribute("href", ImageDataUri(image));
    else
    {
        // The encoded text is kept by path, so a picture used on many nodes is read and encoded
        // once. An empty result is kept as well, hence a file that could not be read is not tried
        // again for the next node.
        auto found = m_svgImageUris.find(image.m_svgPath);
        if (found == m_svgImageUris.end())
            found = m_svgImageUris.emplace(image.m_svgPath, ImageDataUri(image)).first;
        SetAttribute("href", found->second);
    }
    SetBox(rect);
    if (alpha)
        SetAttribute("opacity", Fixed(static_cast<double>(*alpha) / 255.0));
}

void CSvgDrawingContext::DrawImageFlags(const CDrawBitmap& image, const RECT& rect, int64_t frameWidth)
{
    if (!m_current)
        return;
    AddImage(image, rect, nullptr);
    // The width only decides whether there is a frame; FrameRect draws it one pixel wide.
    if (frameWidth > 0)
        FrameRect(rect, GetDefaultFrameColour());
}

void CSvgDrawingContext::DrawImageAlpha(const CDrawBitmap& image, const RECT& rect, int64_t frameWidth,
                                        int alpha)
{
    if (!m_current)
        return;
    AddImage(image, rect, &alpha);
    // The frame takes the colour of the selected pen, even after SelectNullPen, which changes the
    // style alone.
    if (frameWidth >= 1)
        FrameRect(rect, m_state.penColour);
}

void CSvgDrawingContext::FillRectWithShadow(const RECT& rect, int64_t)
{
    if (!m_current)
        return;
    AddElement("rect");
    SetBox(rect);
    SetFill(kNoColour);
    SetAttribute("style", "box-shadow: 10px 5px 5px #eee;");
}

void CSvgDrawingContext::DrawText(const char* text, const RECT& rect, int flags)
{
    DrawTextLines(text, rect, flags, kNoColour);
}

void CSvgDrawingContext::DrawTextWithHalo(const char* text, const RECT& rect, int flags)
{
    DrawTextLines(text, rect, flags, m_state.haloColour);
}

void CSvgDrawingContext::PrepareTexts(const std::vector<std::pair<utfstring, RECT>>& texts, int flags)
{
    if (!m_current || !m_measure)
        return;
    std::vector<CTextMeasuringContext::LineBreakRequest> requests;
    requests.reserve(texts.size());
    // Text, flags and width have to be prepared just as DrawTextLines does it, so that the lines
    // broken ahead are the ones it asks for.
    for (const auto& [text, rect] : texts)
        requests.push_back({MakeXmlText(text.c_str()), flags, TextWidthInPoints(rect)});
    m_measure->BreakLinesAhead(requests);
}

void CSvgDrawingContext::DrawTextLines(const char* text, const RECT& rect, int flags, DrawColour halo)
{
    if (!m_current || !m_measure)
        return;
    // 1. The lines as the text engine breaks them within the width in points.
    const utfstring clean = MakeXmlText(text);
    const double width = TextWidthInPoints(rect);
    struct Line
    {
        utfstring text;
        int64_t ascent;
        int64_t descent;
        int64_t leading;
    };
    std::vector<Line> lines;
    // The engine measures in points and the drawing is in pixels. The fraction is cut off: an
    // ascent of 10 points is 13.33 pixels and is kept as 13.
    for (const TextLine& line : m_measure->BreakLines(clean.c_str(), flags, width))
        lines.push_back({line.text, static_cast<int64_t>(line.ascent * 96.0 / 72.0),
                         static_cast<int64_t>(line.descent * 96.0 / 72.0),
                         static_cast<int64_t>(line.leading * 96.0 / 72.0)});
    // 2. Empty text draws nothing.
    if (lines.empty())
        return;
    // 3. The clip path of this text.
    const int64_t clipNumber = ++m_state.clipPathCount;
    // Begin does not reset the counter, so several drawings made by this object in one document
    // get different ids; a repeated id could clip a text by another one's rectangle.
    const utfstring clipId = "cp-" + Decimal(clipNumber);
    // 4. The first baseline.
    const Line& first = lines.front();
    int64_t baseline = 0;
    if (flags & kTextBottom)
        baseline = rect.bottom - first.descent;
    else
    {
        baseline = rect.top + first.ascent;
        // Centres the first line alone. With top 0, bottom 40, ascent 13, descent 3 and no
        // leading, the baseline moves from 13 by (40 - 16) / 2 to 25.
        if (flags & kTextVCentre)
            baseline += (rect.bottom - (rect.top + first.ascent + first.descent + first.leading)) / 2;
    }
    // 5. The text element.
    const size_t outer = m_current;
    AddElement("text");
    EnterElement();
    SetAttribute("clip-path", "url(#" + clipId + ")");
    SetAttribute("x", Decimal(rect.left));
    SetAttribute("y", Decimal(baseline));
    SetFont(m_state.fontFamily, m_state.fontSize);
    SetFill(m_state.textColour);
    if (halo != kNoColour)
    {
        SetStroke(halo, 2, kPenSolid);
        SetAttribute("paint-order", "stroke");
        SetAttribute("stroke-opacity", "0.75");
    }
    // 6. One tspan a line, while the lines fit.
    int32_t height = 0;
    for (const Line& line : lines)
    {
        AddElement("tspan");
        if (flags & kTextRight)
        {
            SetAttribute("x", Decimal(rect.right));
            SetAttribute("text-anchor", "end");
        }
        else if (flags & kTextCentre)
        {
            SetAttribute("x", Fixed(static_cast<double>(rect.right - rect.left) * 0.5 +
                                    static_cast<double>(rect.left)));
            SetAttribute("text-anchor", "middle");
        }
        else
            SetAttribute("x", Decimal(rect.left));
        const int64_t h = line.ascent + line.descent + line.leading;
        // The first line sits on the text element's baseline; later ones move down from the line
        // before by their own height.
        if (height > 0)
            SetAttribute("dy", Decimal(h));
        m_document.AddText(line.text);
        height = static_cast<int32_t>(height + h);
        // Stops when another line as high as this one would pass the bottom. In a rectangle from 0
        // to 40 with lines of 16, the second makes height 32, which is more than 24, and ends the
        // loop. The first line is written even when it does not fit.
        if ((flags & kTextSingleLine) || rect.top + height > rect.bottom - h)
            break;
    }
    // 7. The clip path after the text.
    m_current = outer;
    AddElement("clipPath");
    SetAttribute("id", clipId);
    EnterElement();
    AddElement("rect");
    // The clip starts one pixel outside at the left and top, while its far edges stay at
    // rect.right and rect.bottom.
    SetAttribute("x", Decimal(rect.left - 1));
    SetAttribute("y", Decimal(rect.top - 1));
    SetAttribute("width", Decimal(rect.right - rect.left + 1));
    SetAttribute("height", Decimal(rect.bottom - rect.top + 1));
    // Without this, later shapes would land inside the clipPath and not be shown.
    m_current = outer;
}

void CSvgDrawingContext::CalcTextRect(const char* text, RECT& rect, bool wrap)
{
    if (m_measure)
        m_measure->CalcTextRect(text, rect, wrap);
}

TextExtent CSvgDrawingContext::MeasureText(const char* text)
{
    return m_measure ? m_measure->MeasureText(text) : TextExtent{};
}

void CSvgDrawingContext::FillRect(const RECT& rect, DrawColour colour)
{
    if (!m_current)
        return;
    AddElement("rect");
    SetBox(rect);
    SetFill(colour);
}

void CSvgDrawingContext::FrameRect(const RECT& rect, DrawColour colour)
{
    if (!m_current)
        return;
    AddElement("rect");
    SetBox(rect);
    SetFill(kNoColour);
    SetStroke(colour, 1, kPenSolid);
}

// Fills with the brush only; the selected pen is not used, unlike in Polygon and Ellipse.
void CSvgDrawingContext::Rectangle(const RECT& rect)
{
    FillRect(rect, m_state.brushColour);
}

void CSvgDrawingContext::Polygon(const DrawPoint* points, size_t count)
{
    if (!m_current)
        return;
    AddElement("polygon");
    utfstring text;
    for (size_t i = 0; points && i < count; ++i)
        text += FormatString("%f,%f ", static_cast<double>(points[i].x) + 0.5,
                             static_cast<double>(points[i].y) + 0.5);
    SetAttribute("points", text);
    SetFill(m_state.brushColour);
    SetStroke(m_state.penColour, m_state.penWidth, m_state.penStyle);
}

void CSvgDrawingContext::MoveTo(int64_t x, int64_t y)
{
    m_state.penX = x;
    m_state.penY = y;
}

void CSvgDrawingContext::LineTo(int64_t x, int64_t y)
{
    if (!m_current)
        return;
    AddElement("line");
    SetStroke(m_state.penColour, m_state.penWidth, m_state.penStyle);
    SetAttribute("x1", Fixed(static_cast<double>(m_state.penX) + 0.5));
    SetAttribute("y1", Fixed(static_cast<double>(m_state.penY) + 0.5));
    SetAttribute("x2", Fixed(static_cast<double>(x) + 0.5));
    SetAttribute("y2", Fixed(static_cast<double>(y) + 0.5));
    // The pen moves on to the end point, so calls in a row draw a connected line, each piece as an
    // element of its own.
    MoveTo(x, y);
}

void CSvgDrawingContext::Ellipse(const RECT& bounds)
{
    if (!m_current)
        return;
    AddElement("ellipse");
    SetAttribute("cx", Fixed(static_cast<double>(bounds.right - bounds.left) * 0.5 +
                             static_cast<double>(bounds.left) + 0.5));
    SetAttribute("cy", Fixed(static_cast<double>(bounds.bottom - bounds.top) * 0.5 +
                             static_cast<double>(bounds.top) + 0.5));
    // The radii are whole pixels while the centre keeps its fraction: bounds from 0 to 5 give
    // centre 3.000000 and radius 2.
    SetAttribute("rx", Decimal((bounds.right - bounds.left) / 2));
    SetAttribute("ry", Decimal((bounds.bottom - bounds.top) / 2));
    SetFill(m_state.brushColour);
    SetStroke(m_state.penColour, m_state.penWidth, m_state.penStyle);
}

// Draws a wedge: from the centre to the start point, along the arc to the end point and back.
// Angles are in radians and y grows downward, so larger angles turn clockwise on the page.
void CSvgDrawingContext::Pie(const RECT& bounds, double startAngle, double endAngle)
{
    if (!m_current)
        return;
    const int64_t rx = (bounds.right - bounds.left) / 2;
    const int64_t ry = (bounds.bottom - bounds.top) / 2;
    const int64_t cx = bounds.left + rx;
    const int64_t cy = bounds.top + ry;
    // An angle computed from page data may be no number; its point is then
    // the centre rather than an undefined conversion.
    const auto along = [](double value)
    { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; };
    const int64_t x1 = cx + along(std::cos(startAngle) * static_cast<double>(rx));
    const int64_t y1 = cy + along(std::sin(startAngle) * static_cast<double>(ry));
    const int64_t x2 = cx + along(std::cos(endAngle) * static_cast<double>(rx));
    const int64_t y2 = cy + along(std::sin(endAngle) * static_cast<double>(ry));
    const long largeArc = std::fabs(endAngle - startAngle) > std::numbers::pi ? 1 : 0;
    AddElement("path");
    utfstring d = FormatString("M %ld,%ld L %ld,%ld ", static_cast<long>(cx), static_cast<long>(cy),
                               static_cast<long>(x1), static_cast<long>(y1));
    // The fifth number, the sweep flag, is 0: the arc runs toward smaller angles, so it lies
    // around cx, cy when endAngle is below startAngle.
    d += FormatString("A %ld,%ld,%ld,%ld,%ld,%ld,%ld ", static_cast<long>(rx), static_cast<long>(ry), 0L,
                      largeArc, 0L, static_cast<long>(x2), static_cast<long>(y2));
    d += FormatString("L %ld,%ld ", static_cast<long>(cx), static_cast<long>(cy));
    SetAttribute("d", d);
    SetFill(m_state.brushColour);
    SetStroke(m_state.penColour, m_state.penWidth, m_state.penStyle);
}

// Has no effect: shapes drawn later still cover the rectangle.
void CSvgDrawingContext::ExcludeClipRect(const RECT&) {}

CDrawState CSvgDrawingContext::SelectBrush(DrawColour colour)
{
    m_state.brushColour = colour;
    return {};
}

CDrawState CSvgDrawingContext::SelectNullPen()
{
    m_state.penStyle = kPenNone;
    return {};
}

CDrawState CSvgDrawingContext::SelectPen(int style, int64_t width, DrawColour colour)
{
    m_state.penStyle = style;
    m_state.penWidth = width;
    m_state.penColour = colour;
    return {};
}

CDrawState CSvgDrawingContext::SetTextColour(DrawColour colour)
{
    m_state.textColour = colour;
    return {};
}

CDrawState CSvgDrawingContext::SelectFont(const CDrawFont& font)
{
    // The measuring context and m_state have to change together, or lines would be broken for one
    // font and written in another.
    if (m_measure)
        m_measure->SelectFont(font);
    m_state.fontFamily = font.GetFamilyName();
    m_state.fontSize = font.GetPointSize();
    return {};
}
