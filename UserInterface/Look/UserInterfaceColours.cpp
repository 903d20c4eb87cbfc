/*
 * Works out the palette's colours on demand from GTK's current settings. A getter returns either
 * one fixed colour or, through IsDarkMode, one of two; nothing is cached, so a change of theme
 * shows at the next call. Several getters borrow another getter's colour for one of their modes,
 * so editing one value can change other parts of the interface. ToCss turns a result into text for
 * style sheets.
 */
#include "Look/UserInterfaceColours.h"

#include <gtkmm/settings.h>

#include <cstdio>

namespace
{

Gdk::RGBA Rgb(double red, double green, double blue, double alpha = 1)
{
    Gdk::RGBA colour;
    colour.set_rgba(red, green, blue, alpha);
    return colour;
}

Gdk::RGBA White(double level, double alpha = 1)
{
    return Rgb(level, level, level, alpha);
}

// Both arguments are built before the mode is tested. Getters written with a conditional instead
// evaluate the chosen side alone.
Gdk::RGBA ByMode(const Gdk::RGBA& light, const Gdk::RGBA& dark)
{
    return UserInterfaceColours::IsDarkMode() ? dark : light;
}

} // namespace

// Dark if either the application preference or the theme's name says so; a theme ending in "-dark"
// is enough with the preference off. Without default settings, as when there is no display, the
// answer is light.
bool UserInterfaceColours::IsDarkMode()
{
    const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    if (!settings)
        return false;
    return settings->property_gtk_application_prefer_dark_theme().get_value() ||
           CheckIfDarkAppearance(settings->property_gtk_theme_name().get_value());
}

// Writes the preference and leaves the theme name alone, so after SetDarkMode(false) a theme named
// as dark still makes IsDarkMode true. Does nothing without default settings.
void UserInterfaceColours::SetDarkMode(bool dark)
{
    if (const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default())
        settings->property_gtk_application_prefer_dark_theme().set_value(dark);
}

// Matches the end of the name, case-sensitively: "Adwaita-dark" passes, "Adwaita-Dark" and an
// empty name do not.
bool UserInterfaceColours::CheckIfDarkAppearance(const std::string& themeName)
{
    return themeName.ends_with(":dark") || themeName.ends_with("-dark");
}

std::string UserInterfaceColours::ToCss(const Gdk::RGBA& colour)
{
    // The result takes the rgba form even for opaque colours. Adding 0.5 before the cast rounds to
    // the nearest step: the light sidebar colour (0.241, 0.266, 0.348) becomes
    // "rgba(61,68,89,1.000)".
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", static_cast<int>(colour.get_red() * 255 + 0.5),
                  static_cast<int>(colour.get_green() * 255 + 0.5),
                  static_cast<int>(colour.get_blue() * 255 + 0.5), colour.get_alpha());
    return text;
}

// clang-format off
Gdk::RGBA UserInterfaceColours::GetTransparentColour() { return White(1, 0); }
// The name tells the role, not the shade: in dark mode this is a near-black background.
Gdk::RGBA UserInterfaceColours::GetWhiteColour() { return ByMode(White(1), Rgb(0.193, 0.181, 0.181)); }
Gdk::RGBA UserInterfaceColours::GetdarkerWhiteColour() { return ByMode(White(0.95f), Rgb(0.138, 0.13, 0.13)); }
// The light form is the light grey text colour, so changing that text colour changes this
// background too.
Gdk::RGBA UserInterfaceColours::GetdarkestWhiteColour() { return ByMode(GetLightGreyTextColour(), Rgb(0.071, 0.068, 0.068)); }
Gdk::RGBA UserInterfaceColours::GetSidebarBackgroundColour() { return ByMode(Rgb(0.241, 0.266, 0.348), Rgb(0.168, 0.164, 0.164)); }
// In light mode it equals the sidebar, so an attached window blends into it; in dark mode it is a
// lighter grey than the sidebar.
Gdk::RGBA UserInterfaceColours::GetLeftMenuAttachedWindowColour() { return IsDarkMode() ? Rgb(0.241, 0.233, 0.233) : GetSidebarBackgroundColour(); }
// In dark mode the top line takes the attached window's colour, while the bottom line is a clear
// light grey.
Gdk::RGBA UserInterfaceColours::GetLeftMenuButtonTopLineColour() { return IsDarkMode() ? GetLeftMenuAttachedWindowColour() : GetDarkestGreyLineColour(); }
Gdk::RGBA UserInterfaceColours::GetLeftMenuButtonBottomLineColour() { return IsDarkMode() ? Rgb(0.6, 0.6, 0.6) : GetLightGreyLineColour(); }
Gdk::RGBA UserInterfaceColours::GetAddressBarBackgroundColour() { return IsDarkMode() ? Rgb(0.408, 0.4, 0.4) : GetWhiteColour(); }
// The two forms have getters of their own, so a caller can ask for one whatever the current mode.
Gdk::RGBA UserInterfaceColours::GetAddressBarGreyColour() { return IsDarkMode() ? GetAddressBarGreyColourDarkMode() : GetAddressBarGreyColourLightMode(); }
Gdk::RGBA UserInterfaceColours::GetAddressBarGreyColourLightMode() { return Rgb(0.9, 0.925, 0.978); }
Gdk::RGBA UserInterfaceColours::GetAddressBarGreyColourDarkMode() { return Rgb(0.212, 0.204, 0.204); }
Gdk::RGBA UserInterfaceColours::GetCheckButtonBlueLineColour() { return Rgb(0.188, 0.474, 0.929); }
Gdk::RGBA UserInterfaceColours::GetDarkCheckButtonBlueLineColour() { return Rgb(0.078, 0.396, 0.984); }
Gdk::RGBA UserInterfaceColours::GetGreyLineColour() { return ByMode(Rgb(0.68, 0.68, 0.68), Rgb(0.48, 0.48, 0.48)); }
// The dark form is the attached window's colour, a link that also reaches any view drawing its
// lines with this getter.
Gdk::RGBA UserInterfaceColours::GetLightGreyLineColour() { return IsDarkMode() ? GetLeftMenuAttachedWindowColour() : Rgb(0.8, 0.8, 0.8); }
Gdk::RGBA UserInterfaceColours::GetLightGreyOrBlackLineColour() { return ByMode(Rgb(0.82, 0.82, 0.82), Rgb(0, 0, 0)); }
Gdk::RGBA UserInterfaceColours::GetLightestGreyLineColour() { return ByMode(Rgb(0.89, 0.89, 0.89), Rgb(0.164, 0.156, 0.156)); }
Gdk::RGBA UserInterfaceColours::GetDarkestGreyLineColour() { return ByMode(Rgb(0.122, 0.139, 0.196), Rgb(0.082, 0.096, 0.096)); }
// Translucent in light mode (alpha 0.4), so the result depends on what lies beneath; the dark form
// is opaque.
Gdk::RGBA UserInterfaceColours::GetDimmedGreyLineColour() { return IsDarkMode() ? GetLightestGreyLineColour() : Rgb(0.704, 0.744, 0.77, 0.4); }
Gdk::RGBA UserInterfaceColours::GetBlackLineColour() { return ByMode(Rgb(0.367, 0.383, 0.445), Rgb(0.334, 0.322, 0.322)); }
Gdk::RGBA UserInterfaceColours::GetDimmedBlackLineColour() { return IsDarkMode() ? GetGreyTextColour() : White(0.3, 0.9); }
Gdk::RGBA UserInterfaceColours::GetGreyTextColour() { return ByMode(Rgb(0.74, 0.786, 0.84), Rgb(0.78, 0.78, 0.78)); }
// Darker than the grey text in dark mode alone; in light mode the two are the same.
Gdk::RGBA UserInterfaceColours::GetDarkerGreyTextColour() { return IsDarkMode() ? Rgb(0.36, 0.346, 0.346) : GetGreyTextColour(); }
Gdk::RGBA UserInterfaceColours::GetDarkGreyTextColour() { return ByMode(White(0.55), White(0.7)); }
Gdk::RGBA UserInterfaceColours::GetDarkestGreyTextColour() { return ByMode(Rgb(0.356, 0.384, 0.42), Rgb(0.774, 0.762, 0.762)); }
Gdk::RGBA UserInterfaceColours::GetLightGreyTextColour() { return White(0.92); }
Gdk::RGBA UserInterfaceColours::GetDimmedGreyTextColour() { return ByMode(Rgb(0.686, 0.729, 0.784, 0.4), Rgb(0.454, 0.442, 0.442)); }
// One value for both modes: the alpha of 0.7 lets the background show through.
Gdk::RGBA UserInterfaceColours::GetDimmedDarkGreyTextColour() { return White(0.55, 0.7); }
Gdk::RGBA UserInterfaceColours::GetLightBlackTextColour() { return ByMode(White(0.18), White(1)); }
Gdk::RGBA UserInterfaceColours::GetLighterBlackTextColour() { return ByMode(White(0.25), White(0.45)); }
Gdk::RGBA UserInterfaceColours::GetLightestBlackTextColour() { return IsDarkMode() ? GetGreyTextColour() : White(0.3); }
Gdk::RGBA UserInterfaceColours::GetDarkBlueTextColour() { return Rgb(0.098, 0.37, 0.782); }
Gdk::RGBA UserInterfaceColours::GetBlueTextColour() { return Rgb(0.169, 0.427, 0.836); }
Gdk::RGBA UserInterfaceColours::GetLightBlueTextColour() { return Rgb(0.118, 0.565, 1); }
// The dark blue text colour at alpha 0.8, with its components written out again, so a change to
// one has to be repeated in the other.
Gdk::RGBA UserInterfaceColours::GetDimmedBlueTextColour() { return Rgb(0.098, 0.37, 0.782, 0.8); }
Gdk::RGBA UserInterfaceColours::GetBlueLinkTextColour() { return Rgb(0, 0, 1); }
Gdk::RGBA UserInterfaceColours::GetRedActiveLinkTextColour() { return Rgb(1, 0, 0); }
// clang-format on
