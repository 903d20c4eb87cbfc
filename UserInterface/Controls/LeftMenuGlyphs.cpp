/*
 * Shapes are written in the coordinates of a small design square, and a scoped GlyphSpace maps
 * that square onto the caller's frame, so shape code never deals with real sizes. DrawCommandGlyph
 * picks a shape with its design size, while DrawSiteMap opens a space of its own. The space saves
 * the cairo state when built and restores it when destroyed, so scale, colour, line width and fill
 * rule end with the glyph. Path pieces gather in the shared context until a fill or stroke
 * consumes them, so the order of these calls decides what merges and what is cut out.
 */
#include "Controls/LeftMenuGlyphs.h"

#include "Controls/CustomButtonCell.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace LeftMenuGlyphs
{
namespace
{
using LeftMenuLayout::CommandGlyph;
using LeftMenuLayout::Rect;

// Draws in a design square of the given size mapped onto the frame.
class GlyphSpace
{
public:
    GlyphSpace(const Cairo::RefPtr<Cairo::Context>& cairo, const Rect& frame, double designWidth,
               double designHeight, const Gdk::RGBA& colour)
        : m_cairo(cairo)
    {
        m_cairo->save();
        m_cairo->translate(frame.x, frame.y);
        // The axes scale separately, so a frame of other proportions stretches the glyph. With a
        // 16 by 15 design in a 32 by 30 frame both factors are 2, and the design point (5.2, 7.5)
        // lands 10.4 right of and 15 below the frame's corner. Translating first keeps that corner
        // itself unscaled.
        m_cairo->scale(frame.width / designWidth, frame.height / designHeight);
        m_cairo->set_miter_limit(4);
        CustomButtonCell::SetSourceColour(m_cairo, colour);
    }
    ~GlyphSpace() { m_cairo->restore(); }
    // A copy would run restore a second time for a single save.
    GlyphSpace(const GlyphSpace&) = delete;
    GlyphSpace& operator=(const GlyphSpace&) = delete;

    const Cairo::RefPtr<Cairo::Context>& operator->() const { return m_cairo; }
    // Adds a closed outline to the current path and leaves the painting to the caller.
    void Polygon(std::initializer_list<std::pair<double, double>> points) const
    {
        bool first = true;
        for (const auto& [x, y] : points)
        {
            if (first)
                m_cairo->move_to(x, y);
            else
                m_cairo->line_to(x, y);
            first = false;
        }
        m_cairo->close_path();
    }
    void Circle(double x, double y, double radius) const
    {
        // Without a new subpath cairo would draw a straight line from the previous point to the
        // start of the arc.
        m_cairo->begin_new_sub_path();
        m_cairo->arc(x, y, radius, 0, 2 * M_PI);
        m_cairo->close_path();
    }

private:
    Cairo::RefPtr<Cairo::Context> m_cairo;
};

void PaintBrush(const GlyphSpace& g)
{
    // The handle, from the top right towards the middle.
    g.Polygon({{14.2, 0.4}, {15.6, 1.8}, {8.8, 9.2}, {6.8, 7.2}});
    g->fill();
    // The bristles' tip, sweeping to the bottom left.
    g->move_to(6.2, 7.8);
    g->curve_to(4.0, 7.6, 3.2, 9.4, 3.0, 11.0);
    g->curve_to(2.8, 12.8, 2.0, 14.2, 0.4, 15.4);
    g->curve_to(3.2, 15.8, 6.4, 15.0, 7.6, 12.6);
    g->curve_to(8.2, 11.4, 8.0, 10.0, 8.2, 9.8);
    // The closing edge runs from (8.2, 9.8) back to (6.2, 7.8), parallel to the handle's end
    // between (8.8, 9.2) and (6.8, 7.2), which leaves a gap of about 0.85 units between the two
    // parts.
    g->close_path();
    g->fill();
}

void List(const GlyphSpace& g)
{
    // Design height 15: the lines are 0.143 of it wide.
    for (const double y : {2.0, 7.5, 13.0})
        g.Circle(1.7, y, 1.7);
    // The dots are filled before the lines begin, because the fill empties the path; otherwise the
    // stroke below would outline the dots too.
    g->fill();
    g->set_line_width(0.143 * 15);
    for (const double y : {2.0, 7.5, 13.0})
    {
        g->move_to(5.2, y);
        g->line_to(16, y);
    }
    g->stroke();
}

// Walks once round the centre (8, 8), four points a tooth, as a single outline; the edge from one
// tooth's last point to the next one's first forms the gap between them.
void Gear(const GlyphSpace& g)
{
    constexpr int kTeeth = 8;
    constexpr double kOuter = 8, kBase = 6.2, kHole = 2.6;
    // Half angles of a tooth at its tip and at its root. Eight teeth stand 45 degrees apart and
    // each takes 34 at the root, so 11 degrees remain between neighbours; a root half of 22.5 or
    // more would close the gaps.
    constexpr double kTipHalf = 11 * M_PI / 180, kRootHalf = 17 * M_PI / 180;
    for (int tooth = 0; tooth < kTeeth; ++tooth)
    {
        const double a = tooth * 2 * M_PI / kTeeth;
        const auto at = [](double radius, double angle) {
            return std::pair{8 + radius * std::cos(angle), 8 + radius * std::sin(angle)};
        };
        const auto [x1, y1] = at(kBase, a - kRootHalf);
        const auto [x2, y2] = at(kOuter, a - kTipHalf);
        const auto [x3, y3] = at(kOuter, a + kTipHalf);
        const auto [x4, y4] = at(kBase, a + kRootHalf);
        if (tooth == 0)
            g->move_to(x1, y1);
        else
            g->line_to(x1, y1);
        g->line_to(x2, y2);
        g->line_to(x3, y3);
        g->line_to(x4, y4);
    }
    g->close_path();
    g.Circle(8, 8, kHole);
    // Outline and hole both run in the direction of growing angles, so the default winding rule
    // would fill the hole as well. Even-odd counts two crossings there and leaves it empty.
    g->set_fill_rule(Cairo::Context::FillRule::EVEN_ODD);
    g->fill();
}

void FloppyDisk(const GlyphSpace& g)
{
    // The body with its cut corner, the shutter's slot with its window, and the label.
    g->move_to(1, 0);
    g->line_to(12.5, 0);
    g->line_to(16, 3.5);
    g->line_to(16, 15);
    g->curve_to(16, 15.6, 15.6, 16, 15, 16);
    g->line_to(1, 16);
    g->curve_to(0.4, 16, 0, 15.6, 0, 15);
    g->line_to(0, 1);
    g->curve_to(0, 0.4, 0.4, 0, 1, 0);
    g->close_path();
    g->rectangle(3.5, 1.5, 7.5, 4.5);
    g->rectangle(8.3, 2.3, 1.7, 2.9);
    g->rectangle(3, 9, 10, 5.5);
    // Even-odd makes nesting alternate: the body is filled, the slot and the label inside it are
    // empty, and the window inside the slot is filled again. The point (9, 3), for instance, lies
    // in body, slot and window, three outlines, and is painted.
    g->set_fill_rule(Cairo::Context::FillRule::EVEN_ODD);
    g->fill();
}

void ArrowIntoTray(const GlyphSpace& g)
{
    g.Polygon({{0, 9}, {2, 9}, {2, 14}, {14, 14}, {14, 9}, {16, 9}, {16, 16}, {0, 16}});
    g->fill();
    g->rectangle(7, 0, 2, 8);
    g->fill();
    // The head begins at 6.5, above the shaft's end at 8, so the two join without a seam; its tip
    // at 11.5 stays 2.5 units clear of the tray's floor at 14.
    g.Polygon({{3.5, 6.5}, {12.5, 6.5}, {8, 11.5}});
    g->fill();
}
} // namespace

void DrawSiteMap(const Cairo::RefPtr<Cairo::Context>& cairo, const Rect& frame, const Gdk::RGBA& colour)
{
    const GlyphSpace g(cairo, frame, 20, 20, colour);
    CustomButtonCell::AddRoundedRectangle(cairo, 6, 0, 8, 6, 1.5);
    g->rectangle(9.25, 6, 1.5, 4);
    g->rectangle(2.25, 9, 15.5, 1.5);
    // The drops are centred on the boxes below: 2.25 + 0.75 and 0 + 3 both give 3, and the other
    // two pairs meet at 10 and 17.
    for (const double x : {2.25, 9.25, 16.25})
        g->rectangle(x, 9, 1.5, 4);
    for (const double x : {0.0, 7.0, 14.0})
        CustomButtonCell::AddRoundedRectangle(cairo, x, 13, 6, 6, 1.5);
    // One fill for the whole path merges the overlapping connectors, such as the trunk ending at
    // 10 inside the bar from 9 to 10.5, so a translucent colour does not darken where they cross.
    g->fill();
}

void DrawCommandGlyph(const Cairo::RefPtr<Cairo::Context>& cairo, CommandGlyph glyph, const Rect& frame,
                      const Gdk::RGBA& colour)
{
    switch (glyph)
    {
    case CommandGlyph::MapStyle:
        // The temporary space lives until the end of this statement, so the cairo state is
        // restored as soon as the shape is drawn.
        PaintBrush(GlyphSpace(cairo, frame, 16, 16, colour));
        break;
    case CommandGlyph::MapTree:
        List(GlyphSpace(cairo, frame, 16, 15, colour));
        break;
    case CommandGlyph::ScanOptions:
        Gear(GlyphSpace(cairo, frame, 16, 16, colour));
        break;
    case CommandGlyph::Save:
        FloppyDisk(GlyphSpace(cairo, frame, 16, 16, colour));
        break;
    case CommandGlyph::Export:
        ArrowIntoTray(GlyphSpace(cairo, frame, 16, 16, colour));
        break;
    case CommandGlyph::StartRecording:
    {
        const GlyphSpace g(cairo, frame, 12, 12, colour);
        g.Circle(6, 6, 6);
        g->fill();
        break;
    }
    case CommandGlyph::StopRecording:
    {
        const GlyphSpace g(cairo, frame, 12, 12, colour);
        g->rectangle(0, 0, 12, 12);
        g->fill();
        break;
    }
    }
}
} // namespace LeftMenuGlyphs
