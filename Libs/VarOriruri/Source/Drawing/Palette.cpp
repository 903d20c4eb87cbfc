/*
 * Holds the fixed colour tables of the drawings and the lookups on them. The lookups accept an
 * arbitrary index and fall back to a fixed entry or table rather than fail; the palette lookup
 * alone consults the user's preferences, and only for an index that no built-in palette has. Blue
 * is in the high byte, so 0x3333FF is a strong red.
 */
#include "Drawing/Palette.h"

#include "Settings/Prefs.h"

#include <algorithm>

namespace
{
constexpr PaletteColours kShadeColours = {0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xAAAAAA};
constexpr PaletteColours kRedShades = {0xCCCCFF, 0x9999FF, 0x6666FF, 0x3333FF};
constexpr PaletteColours kBlueShades = {0xFFCCCC, 0xFF9999, 0xFF6666, 0xFF3333};
constexpr PaletteColours kGreyShades = {0xCCCCCC, 0x999999, 0x666666, 0x333333};

constexpr std::array<PaletteColours, 7> kPalettes = {{
    {0x6666FF, 0x0000CC, 0x000099, 0xFFFFFF}, // reds
    {0x66FFFF, 0x00CCFF, 0x3399CC, 0x000000}, // yellows
    {0x99CC99, 0x339900, 0x336600, 0xFFFFFF}, // greens
    {0xFF9999, 0xFF6666, 0x663333, 0x000000}, // blues
    {0xFF99CC, 0xCC3399, 0x990066, 0xFFFFFF}, // purples
    {0x3399FF, 0x0066FF, 0x003399, 0x000000}, // oranges
    {0x999999, 0x666666, 0x333333, 0xFFFFFF}, // greys
}};
constexpr size_t kGreyPalette = 6;
} // namespace

DrawColour GetDefaultBackColour()
{
    return 0xFFFFFF;
}

DrawColour GetDefaultTextColour()
{
    return 0x000000;
}

DrawColour GetDefaultFrameColour()
{
    return 0x808080;
}

DrawColour GetDefaultLineColour()
{
    return 0xCCCCCC;
}

const PaletteColours& GetShadeColours()
{
    return kShadeColours;
}

DrawColour GetShadeColour(int set, int index)
{
    const PaletteColours& shades = set == 0 ? kRedShades : set == 3 ? kBlueShades : kGreyShades;
    return shades[index >= 0 && index < 4 ? static_cast<size_t>(index) : 0];
}

const PaletteColours& GetPaletteColours(int index)
{
    if (index >= 0 && index < static_cast<int>(kPalettes.size()))
        return kPalettes[static_cast<size_t>(index)];
    // An index outside the built-in range gets here, negative ones included; a null answer leads
    // on to the greys.
    if (const CPrefsColorSet* custom = g_thePrefs.GetCustomColor(index))
        return *custom;
    return kPalettes[kGreyPalette];
}

DrawColour BlendWithBackground(int alpha, DrawColour colour)
{
    const int a = std::clamp(alpha, 0, 255);
    const DrawColour back = GetDefaultBackColour();
    DrawColour blended = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int c = (colour >> shift) & 0xFF;
        const int b = (back >> shift) & 0xFF;
        // The channels are mixed one by one. Black at alpha 128 over the white background gives 0
        // + 127 in each, so 0x7F7F7F.
        blended |= ((c * a / 255 + b * (255 - a) / 255) & 0xFF) << shift;
    }
    return blended;
}
