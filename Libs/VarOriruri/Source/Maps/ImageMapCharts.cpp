// Charts of a page's imported data inside a drawn map's node, and their
// legend. The data document has the root "data" with "cols" (one "col" per
// column, its text the name) and one "row" (one "val" per column, its text
// the number, its attribute "max" the column's maximum).
#include "Crawl/Page.h"
#include "Drawing/Palette.h"
#include "Foundation/Error.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/LogContext.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNode.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "Maps/ImageMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr DrawColour kChartBackground = 0xFFFFFF;
constexpr DrawColour kPieDisc = 0xDFDFDF;
// The blue byte is the high one, as the colour built for style 2 in DrawPageData shows, so this is
// a light blue and not a light red.
constexpr DrawColour kPolygonFill = 0xFF7F7F;
constexpr DrawColour kScaleFrame = 0x000000;
constexpr int kLegendTextFlags = 0x8000;

// A value and the maximum of its column.
struct DataValue
{
    double value = 0;
    double max = 0;
};

// The page's data document, or false when it has none or it cannot be read
// (a damaged data text draws no chart).
bool LoadData(const CPage* page, CXmlDoc& document)
{
    if (!page)
        return false;
    try
    {
        return !page->GetDataXml(document).IsEmpty();
    }
    catch (CError* error)
    {
        // The error arrives as a pointer, so it must be released here. Returning false makes both
        // callers leave before they draw anything.
        g_theLog.Log(kLogError, "CImageMap: the data of page %s cannot be read\n", page->Url().c_str());
        CError::Release(error);
        return false;
    }
}

// The values come in document order, so index i here is the same column as index i in the legend's
// list of "col" nodes.
std::vector<DataValue> AllValues(const CXmlDoc& document)
{
    std::vector<DataValue> values;
    const CXmlNodeList list = document.SelectNodes(L"/data/row/val");
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const CXmlNode node = list.GetItem(i);
        values.push_back({node.GetDouble(L".", 0), node.GetDouble(L"@max", 0)});
    }
    return values;
}

// Columns count from 0 in the style but XPath positions count from 1, so column 0 reads val[1].
// The path is absolute, so it can be evaluated from the root element.
DataValue ColumnValue(const CXmlDoc& document, int64_t column)
{
    const OsString path = FormatStringW(L"/data/row/val[%ld]", static_cast<long>(column + 1));
    const CXmlNode root(xmlDocGetRootElement(document.GetDoc()));
    return {root.GetDouble(path, 0), root.GetDouble(path + L"/@max", 0)};
}

// A number truncated toward zero as pixels are; imported data can hold any
// number, so what lies beyond a drawable range is held at its edge.
int64_t Truncate(double value)
{
    // Casting a double outside the int64_t range is undefined, so the value is clamped first;
    // infinities end at the limits too. NaN would pass through the clamp unchanged and therefore
    // gets its own test.
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// A value scaled to a height.
int64_t Scaled(double value, int64_t height, double max)
{
    // The division needs a non-zero max, which each caller tests beforehand. With value 30, height
    // 36 and max 120 the result is 9.
    return Truncate(value * static_cast<double>(height) / max);
}
} // namespace

// The data style picks the chart: 1 a bar for each column, 2 an upright gauge of one column, 3 a
// pie of one column, 4 a filled curve over all columns. Other numbers draw nothing. The alpha
// affects only the grey of the frame.
void CImageMap::DrawPageData(CDrawingContext& dc, const CPage* page, const CMapStyle& style, const RECT& r,
                             int alpha)
{
    CXmlDoc document;
    if (!LoadData(page, document))
        return;
    const DrawColour frame = BlendWithBackground(alpha, 0x808080);
    const int64_t height = r.bottom - r.top;
    switch (style.dataStyle.m_value)
    {
    case 1:
    {
        const std::vector<DataValue> values = AllValues(document);
        // Leaving here also keeps the width below from being divided by zero.
        if (values.empty())
            return;
        dc.FillRect(r, kChartBackground);
        dc.FrameRect(r, frame);
        // Whole pixels only: 3 values in 40 pixels get 13 each, and the last pixel stays empty.
        const int64_t width = (r.right - r.left) / static_cast<int64_t>(values.size());
        RECT bar{r.left, r.top + 1, r.left + width, r.bottom - 1};
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (values[i].max == 0)
                continue;
            // The height less 4 keeps a full bar clear of the frame. In a rectangle from 0 to 30
            // the bar's bottom is 29, so a full value reaches up to 3 and a half value to 16.
            bar.top = bar.bottom - Scaled(values[i].value, height - 4, values[i].max);
            // The colour follows the column's index, as in DrawDataLegend, so bar and swatch
            // match. The sixth column starts again with the first colour.
            dc.FillRect(bar, kChartColours[i % 5]);
            bar.left += width;
            bar.right += width;
        }
        break;
    }
    case 2:
    {
        const DataValue v = ColumnValue(document, style.dataColumn.m_value);
        if (v.max == 0)
            return;
        const RECT bar{r.left + 2, r.top + 1, r.left + 10, r.bottom - 1};
        dc.FillRect(bar, kChartBackground);
        const RECT part{bar.left, bar.bottom - Scaled(v.value, height - 4, v.max), bar.right, bar.bottom};
        // Masking a negative number to a byte gives 256 minus its size, so red falls while blue
        // rises. At a quarter of the maximum, -63 becomes red 193 beside blue 63; at the maximum
        // red is 1 and blue 255.
        const auto red = static_cast<uint32_t>(Truncate(-255 * v.value / v.max)) & 0xFF;
        const auto blue = static_cast<uint32_t>(Truncate(255 * v.value / v.max)) & 0xFF;
        dc.FillRect(part, static_cast<DrawColour>(red | (blue << 16)));
        // The frame comes last because the fill would otherwise cover its edge.
        dc.FrameRect(bar, frame);
        break;
    }
    case 3:
    {
        const DataValue v = ColumnValue(document, style.dataColumn.m_value);
        if (!(v.max > 0))
            return;
        const int64_t side = std::min(r.right - r.left, r.bottom - r.top);
        const RECT pie{r.left, r.top, r.left + side, r.bottom};
        const RECT disc{pie.left, pie.top, pie.right - 1, pie.bottom - 1};
        dc.SelectBrush(kPieDisc);
        dc.Ellipse(disc);
        dc.SelectBrush(kChartColours[0]);
        dc.SelectNullPen();
        // A share of a tenth or less shows the plain disc without a wedge.
        if (v.value / v.max > 0.1)
        {
            // This is half the wedge's opening, laid off on both sides of pi. A share of 0.25
            // gives pi/4 on each side, a quarter of the circle in all.
            const double angle = std::numbers::pi * v.value / v.max;
            dc.Pie(pie, std::numbers::pi + angle, std::numbers::pi - angle);
        }
        break;
    }
    case 4:
    {
        dc.FillRect(r, kChartBackground);
        const std::vector<DataValue> values = AllValues(document);
        const auto n = static_cast<int64_t>(values.size());
        // The n points have n - 1 gaps between them: 5 values in 40 pixels stand 10 apart. A
        // single value would divide by zero, so it takes the whole width as its step.
        const int64_t step = n >= 2 ? (r.right - r.left) / (n - 1) : r.right - r.left;
        std::vector<DrawPoint> points;
        for (int64_t i = 0; i < n; ++i)
        {
            const DataValue& v = values[static_cast<size_t>(i)];
            const int64_t y = v.max > 0 ? r.bottom - Scaled(v.value, height - 4, v.max) : r.bottom;
            points.push_back({r.left + i * step, y});
        }
        // The two bottom corners close the outline along the base, so the area under the curve is
        // filled.
        points.push_back({r.right, r.bottom});
        points.push_back({r.left, r.bottom});
        dc.SelectBrush(kPolygonFill);
        dc.SelectNullPen();
        dc.Polygon(points.data(), points.size());
        dc.FrameRect(r, frame);
        break;
    }
    default:
        break;
    }
}

void CImageMap::DrawDataLegend(CDrawingContext& dc, const CPage* page, const CMapStyle& style, const RECT& r)
{
    const int64_t dataStyle = style.dataStyle.m_value;
    if (dataStyle == 0)
        return;
    CXmlDoc document;
    if (!LoadData(page, document))
        return;
    // Styles 2 and 3 chart a single column, so only its name is fetched, again with a position
    // counted from 1.
    const OsString path =
        dataStyle == 2 || dataStyle == 3
            ? FormatStringW(L"/data/cols/col[%ld]", static_cast<long>(style.dataColumn.m_value + 1))
            : OsString(L"/data/cols/col");
    const CXmlNodeList columns = document.SelectNodes(path);
    int64_t x = r.left;
    int64_t y = r.top;
    int64_t widest = 0;
    for (int i = 0; i < columns.GetCount(); ++i)
    {
        const utfstring name = columns.GetItem(i).GetText();
        const RECT swatch{x, y, x + 10, y + 10};
        RECT text{x + 20, y - 2, r.right, y + 14};
        y += 14;
        // This entry's boxes are already computed, so the wrap takes effect from the next one. In
        // a legend 220 high, 16 entries fit: the sixteenth moves y to 224, and the seventeenth
        // starts at the top again.
        if (y > r.bottom)
        {
            x = widest + 10;
            y = r.top;
        }
        if (dataStyle == 1)
        {
            dc.FillRect(swatch, kChartColours[i % 5]);
            dc.DrawText(name.c_str(), text, kLegendTextFlags);
            dc.CalcTextRect(name.c_str(), text, true);
            widest = std::max(widest, text.right);
        }
        else if (i == 0 && dataStyle == 2)
        {
            // The gauge's colour changes with the value, so its swatch is an outline only.
            dc.FrameRect(swatch, kScaleFrame);
            dc.DrawText(name.c_str(), text, kLegendTextFlags);
        }
        else if (i == 0 && dataStyle == 3)
        {
            dc.FillRect(swatch, kChartColours[0]);
            dc.DrawText(name.c_str(), text, kLegendTextFlags);
        }
    }
}
