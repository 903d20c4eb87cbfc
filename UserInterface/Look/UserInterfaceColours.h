#pragma once
// The interface's one palette, each colour in a light and a dark form. A
// colour is asked for by name at the moment it is drawn, never kept, so a
// view asking again after the appearance changed gets the other form.
#include <gdkmm/rgba.h>

#include <string>

class UserInterfaceColours
{
public:
    UserInterfaceColours() = delete;

    // Whether the interface draws in its dark appearance (the desktop's
    // dark-theme preference).
    static bool IsDarkMode();
    static void SetDarkMode(bool dark);
    // Whether a theme name is a dark variant ("Adwaita:dark", "Adwaita-dark").
    static bool CheckIfDarkAppearance(const std::string& themeName);
    // "#rrggbb" or "rgba(…)" for style sheets.
    static std::string ToCss(const Gdk::RGBA& colour);

    static Gdk::RGBA GetTransparentColour();
    static Gdk::RGBA GetWhiteColour();
    static Gdk::RGBA GetdarkerWhiteColour();
    static Gdk::RGBA GetdarkestWhiteColour();
    static Gdk::RGBA GetSidebarBackgroundColour();
    static Gdk::RGBA GetLeftMenuAttachedWindowColour();
    static Gdk::RGBA GetLeftMenuButtonTopLineColour();
    static Gdk::RGBA GetLeftMenuButtonBottomLineColour();
    static Gdk::RGBA GetAddressBarBackgroundColour();
    static Gdk::RGBA GetAddressBarGreyColour();
    static Gdk::RGBA GetAddressBarGreyColourLightMode();
    static Gdk::RGBA GetAddressBarGreyColourDarkMode();
    static Gdk::RGBA GetCheckButtonBlueLineColour();
    static Gdk::RGBA GetDarkCheckButtonBlueLineColour();
    static Gdk::RGBA GetGreyLineColour();
    static Gdk::RGBA GetLightGreyLineColour();
    static Gdk::RGBA GetLightGreyOrBlackLineColour();
    static Gdk::RGBA GetLightestGreyLineColour();
    static Gdk::RGBA GetDarkestGreyLineColour();
    static Gdk::RGBA GetDimmedGreyLineColour();
    static Gdk::RGBA GetBlackLineColour();
    static Gdk::RGBA GetDimmedBlackLineColour();
    static Gdk::RGBA GetGreyTextColour();
    static Gdk::RGBA GetDarkerGreyTextColour();
    static Gdk::RGBA GetDarkGreyTextColour();
    static Gdk::RGBA GetDarkestGreyTextColour();
    static Gdk::RGBA GetLightGreyTextColour();
    static Gdk::RGBA GetDimmedGreyTextColour();
    static Gdk::RGBA GetDimmedDarkGreyTextColour();
    static Gdk::RGBA GetLightBlackTextColour();
    static Gdk::RGBA GetLighterBlackTextColour();
    static Gdk::RGBA GetLightestBlackTextColour();
    static Gdk::RGBA GetDarkBlueTextColour();
    static Gdk::RGBA GetBlueTextColour();
    static Gdk::RGBA GetLightBlueTextColour();
    static Gdk::RGBA GetDimmedBlueTextColour();
    static Gdk::RGBA GetBlueLinkTextColour();
    static Gdk::RGBA GetRedActiveLinkTextColour();
};
