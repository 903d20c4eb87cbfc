#pragma once
// The interface's one typeface in its named sizes and weights. Every window,
// view and cell takes its font from here, by name, when it lays out.
#include <pangomm/fontdescription.h>

#include <string>

class UserInterfaceFonts
{
public:
    UserInterfaceFonts() = delete;

    // The family, with the faces that stand in for it where it is not installed.
    static std::string GetHelveticaNeueFamily() { return "Helvetica Neue,Liberation Sans,Sans"; }
    // Weights on the 0 to 15 scale on which 5 is the regular face.
    static constexpr int GetThinLabelWeight() { return 1; }
    static constexpr int GetLightLabelWeight() { return 3; }
    static constexpr int GetDefaultLabelWeight() { return 5; }
    static constexpr int GetBoldLabelWeight() { return 6; }
    static constexpr int GetExtraBoldLabelWeight() { return 9; }

    // The Pango weight for a weight on the 0 to 15 scale.
    static Pango::Weight PangoWeightFor(int weight);
    static Pango::FontDescription GetFontWithFamily(const std::string& family, int weight, double points);

    static Pango::FontDescription GetThinHelveticaNeueFontWithCustomSize(double points);
    static Pango::FontDescription GetLightHelveticaNeueFontWithCustomSize(double points);
    static Pango::FontDescription GetFontWithDefaultPropertiesAndCustomSize(double points);
    static Pango::FontDescription GetBoldFontWithDefaultPropertiesAndCustomSize(double points);
    static Pango::FontDescription GetExtraBoldFontWithDefaultPropertiesAndCustomSize(double points);
    static Pango::FontDescription GetWindowTitleFont();
    static Pango::FontDescription GetSizeTenLabelFont();
    static Pango::FontDescription GetSizeElevenLabelFont();
    static Pango::FontDescription GetSizeElevenExtraBoldLabelFont();
    static Pango::FontDescription GetSizeTwelveLabelFont();
    static Pango::FontDescription GetSizeTwelveBoldLabelFont();
    static Pango::FontDescription GetSmallerSizeTwelveLabelFont();
    static Pango::FontDescription GetSmallerSizeTwelveExtraBoldLabelFont();
    static Pango::FontDescription GetSizeThirteenLabelFont();
    static Pango::FontDescription GetSizeThirteenBoldLabelFont();
    static Pango::FontDescription GetSmallerSizeThirteenLabelFont();
    static Pango::FontDescription GetSmallerSizeThirteenBoldLabelFont();
    static Pango::FontDescription GetSmallerSizeThirteenExtraBoldLabelFont();
    static Pango::FontDescription GetSizeFourteenLabelFont();
    static Pango::FontDescription GetSizeFifteenBoldLabelFont();
    static Pango::FontDescription GetSizeTwentyLabelFont();
};
