#pragma once
// The fixed colours of the drawn maps: the defaults, grey tints, shade
// tables, the four-colour palettes (seven built in, four of the user's) and
// the fade toward the background. Colours are 0x00BBGGRR, red in the low byte.
#include <array>
#include <cstdint>

using DrawColour = int32_t;
using PaletteColours = std::array<DrawColour, 4>;

// The colour that means "none" (no fill).
inline constexpr DrawColour kNoColour = -1;

DrawColour GetDefaultBackColour();
DrawColour GetDefaultTextColour();
DrawColour GetDefaultFrameColour();
DrawColour GetDefaultLineColour();

// Four grey tints, lightest first.
const PaletteColours& GetShadeColours();
// Entry index (0..3) of shade set 0 (reds), 3 (blues) or any other (greys);
// an index outside 0..3 gives the set's first entry.
DrawColour GetShadeColour(int set, int index);
// A palette: light tint, fill, frame, text. Palettes 7 to 10 are the user's
// (the global settings' "CustomColors"); any unknown index gives the greys.
const PaletteColours& GetPaletteColours(int index);
// The colour faded toward the background: alpha 255 keeps it, 0 gives the
// background. Alpha is clamped to 0..255.
DrawColour BlendWithBackground(int alpha, DrawColour colour);
