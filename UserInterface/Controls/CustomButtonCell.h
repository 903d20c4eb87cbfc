#pragma once
// The state of a drawn button: enabled, clicked, hovered, selected, and the
// border colour those states pick. Subclasses of the drawn buttons set the
// four border colours, the background, the offsets, the border thickness
// and the corner radius; the bezel is a filled rounded rectangle in the
// border colour with the background inset by the thickness.
#include <gdkmm/rgba.h>

#include <cairomm/context.h>

class CustomButtonCell
{
public:
    CustomButtonCell();
    virtual ~CustomButtonCell() = default;

    // The border colour rule, first match wins: disabled, clicked, hovered, otherwise.
    void ButtonIsCurrentlyBeingClicked();
    void ButtonIsNoLongerBeingClicked();
    void MouseIsNowHoveringOverButton();
    void MouseIsNoLongerHoveringOverButton();
    void ButtonHasBeenDisabled();
    void ButtonHasBeenEnabled();

    void SelectButton() { m_buttonIsCurrentlySelected = true; }
    void DeselectButton() { m_buttonIsCurrentlySelected = false; }
    void ButtonHasBeenClicked() { m_buttonIsCurrentlySelected = !m_buttonIsCurrentlySelected; }
    bool CheckIfButtonIsCurrentlySelected() const { return m_buttonIsCurrentlySelected; }
    void MouseHasEnteredButtonCell() { m_mouseHasEntered = true; }
    void MouseHasExitedButtonCell() { m_mouseHasEntered = false; }
    bool MouseHasEnteredButton() const { return m_mouseHasEntered; }

    void SetDifferentBackgroundColour(const Gdk::RGBA& colour) { m_backgroundColour = colour; }
    static Gdk::RGBA GetTransparentBackgroundColour();
    static Gdk::RGBA GetDarkGreyBorderColour();

    // Sets the border colours of the four states and picks the current one again.
    void SetBorderColours(const Gdk::RGBA& clicked, const Gdk::RGBA& notClicked, const Gdk::RGBA& hovered,
                          const Gdk::RGBA& disabled);

    // Cells whose colours follow the light or dark look take them again.
    virtual void DefineColours() {}
    // The enabled, disabled and highlighted greys of lines, for the current look.
    void DefineGreyLineColours();

    // The bezel in a frame of the given size.
    virtual void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const;

    // A closed rounded rectangle as a new sub-path (the radius capped at
    // half the shorter side).
    static void AddRoundedRectangle(const Cairo::RefPtr<Cairo::Context>& cairo, double x, double y,
                                    double width, double height, double radius);
    static void SetSourceColour(const Cairo::RefPtr<Cairo::Context>& cairo, const Gdk::RGBA& colour);

    const Gdk::RGBA& GetBorderColour() const { return m_borderColour; }
    bool IsEnabled() const { return m_buttonIsCurrentlyEnabled; }
    bool IsBeingClicked() const { return m_buttonIsCurrentlyBeingClicked; }
    bool IsHovered() const { return m_mouseIsHoveringOverButton; }

    double m_backgroundXOffset = 0, m_backgroundYOffset = 0, m_backgroundWidthOffset = 0,
           m_backgroundHeightOffset = 0;
    int m_interiorXOffset = 0, m_interiorYOffset = 0, m_interiorWidthOffset = 0, m_interiorHeightOffset = 0;
    int m_borderThickness = 0;
    double m_radiusForRoundedRect = 0;
    Gdk::RGBA m_blueBackgroundColour;
    Gdk::RGBA m_transparentBackgroundColour;
    Gdk::RGBA m_enabledGreyLineColour;
    Gdk::RGBA m_disabledGreyLineColour;
    Gdk::RGBA m_highlightedGreyLineColour;
    Gdk::RGBA m_buttonNotBeingClickedBorderColour;
    Gdk::RGBA m_buttonBeingHoveredOverBorderColour;
    Gdk::RGBA m_buttonBeingClickedBorderColour;
    Gdk::RGBA m_buttonIsDisabledBorderColour;
    Gdk::RGBA m_backgroundColour;
    Gdk::RGBA m_lineColour;

private:
    void ApplyBorderRule();

    Gdk::RGBA m_borderColour;
    bool m_buttonIsCurrentlyEnabled = true;
    bool m_buttonIsCurrentlyBeingClicked = false;
    bool m_mouseIsHoveringOverButton = false;
    bool m_buttonIsCurrentlySelected = false;
    bool m_mouseHasEntered = false;
};
