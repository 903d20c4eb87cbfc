/*
 * Builds the Pango font descriptions for the interface's labels and titles. The named getters pass
 * a weight number and a size in points to Font, which adds the common family and calls
 * GetFontWithFamily; that in turn maps the number through PangoWeightFor. Changing the family or
 * the weight mapping therefore affects all of the getters below.
 */
#include "Look/UserInterfaceFonts.h"

// The tests run upwards, so each needs only its upper bound: up to 1 is thin, 2 and 3 light, 4 and
// 5 normal, 6 bold, 7 and 8 ultrabold, 9 and above heavy.
Pango::Weight UserInterfaceFonts::PangoWeightFor(int weight)
{
    if (weight <= 1)
        return Pango::Weight::THIN;
    if (weight <= 3)
        return Pango::Weight::LIGHT;
    if (weight <= 5)
        return Pango::Weight::NORMAL;
    if (weight <= 6)
        return Pango::Weight::BOLD;
    if (weight <= 8)
        return Pango::Weight::ULTRABOLD;
    return Pango::Weight::HEAVY;
}

Pango::FontDescription UserInterfaceFonts::GetFontWithFamily(const std::string& family, int weight,
                                                             double points)
{
    Pango::FontDescription font;
    font.set_family(family);
    font.set_style(Pango::Style::NORMAL);
    font.set_weight(PangoWeightFor(weight));
    // Pango counts sizes in 1/PANGO_SCALE of a point (1024 units), so half points survive the cast
    // to int: 10.5 becomes 10752. Adding 0.5 rounds instead of cutting off.
    font.set_size(static_cast<int>(points * PANGO_SCALE + 0.5));
    return font;
}

namespace
{
Pango::FontDescription Font(int weight, double points)
{
    return UserInterfaceFonts::GetFontWithFamily(UserInterfaceFonts::GetHelveticaNeueFamily(), weight,
                                                 points);
}
} // namespace

// clang-format off
Pango::FontDescription UserInterfaceFonts::GetThinHelveticaNeueFontWithCustomSize(double points) { return Font(1, points); }
Pango::FontDescription UserInterfaceFonts::GetLightHelveticaNeueFontWithCustomSize(double points) { return Font(3, points); }
Pango::FontDescription UserInterfaceFonts::GetFontWithDefaultPropertiesAndCustomSize(double points) { return Font(5, points); }
Pango::FontDescription UserInterfaceFonts::GetBoldFontWithDefaultPropertiesAndCustomSize(double points) { return Font(6, points); }
// Weight 9 maps to HEAVY, a step beyond ULTRABOLD.
Pango::FontDescription UserInterfaceFonts::GetExtraBoldFontWithDefaultPropertiesAndCustomSize(double points) { return Font(9, points); }
Pango::FontDescription UserInterfaceFonts::GetWindowTitleFont() { return Font(3, 24); }
// The size is half a point above the one in the name, as with the eleven, twelve, thirteen and
// fourteen point label fonts; the "Smaller" variants use the whole number.
Pango::FontDescription UserInterfaceFonts::GetSizeTenLabelFont() { return Font(5, 10.5); }
Pango::FontDescription UserInterfaceFonts::GetSizeElevenLabelFont() { return Font(5, 11.5); }
Pango::FontDescription UserInterfaceFonts::GetSizeElevenExtraBoldLabelFont() { return Font(9, 11.5); }
Pango::FontDescription UserInterfaceFonts::GetSizeTwelveLabelFont() { return Font(5, 12.5); }
Pango::FontDescription UserInterfaceFonts::GetSizeTwelveBoldLabelFont() { return Font(6, 12.5); }
Pango::FontDescription UserInterfaceFonts::GetSmallerSizeTwelveLabelFont() { return Font(5, 12); }
Pango::FontDescription UserInterfaceFonts::GetSmallerSizeTwelveExtraBoldLabelFont() { return Font(9, 12); }
Pango::FontDescription UserInterfaceFonts::GetSizeThirteenLabelFont() { return Font(5, 13.5); }
Pango::FontDescription UserInterfaceFonts::GetSizeThirteenBoldLabelFont() { return Font(6, 13.5); }
Pango::FontDescription UserInterfaceFonts::GetSmallerSizeThirteenLabelFont() { return Font(5, 13); }
Pango::FontDescription UserInterfaceFonts::GetSmallerSizeThirteenBoldLabelFont() { return Font(6, 13); }
Pango::FontDescription UserInterfaceFonts::GetSmallerSizeThirteenExtraBoldLabelFont() { return Font(9, 13); }
Pango::FontDescription UserInterfaceFonts::GetSizeFourteenLabelFont() { return Font(5, 14.5); }
// Fifteen and twenty are exact, without the extra half point.
Pango::FontDescription UserInterfaceFonts::GetSizeFifteenBoldLabelFont() { return Font(6, 15); }
Pango::FontDescription UserInterfaceFonts::GetSizeTwentyLabelFont() { return Font(5, 20); }
// clang-format on
