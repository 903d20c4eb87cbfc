#pragma once
// The glyphs of the left menu's items, drawn as filled shapes in the given
// frame: the build button's site map (a box joined to three boxes below
// it) and the command buttons' paint brush, list, gear, floppy disk, arrow
// into a tray, and the recording circle and square.
#include "Layout/LeftMenuLayout.h"

#include <cairomm/context.h>
#include <gdkmm/rgba.h>

namespace LeftMenuGlyphs
{
void DrawSiteMap(const Cairo::RefPtr<Cairo::Context>& cairo, const LeftMenuLayout::Rect& frame,
                 const Gdk::RGBA& colour);
void DrawCommandGlyph(const Cairo::RefPtr<Cairo::Context>& cairo, LeftMenuLayout::CommandGlyph glyph,
                      const LeftMenuLayout::Rect& frame, const Gdk::RGBA& colour);
} // namespace LeftMenuGlyphs
