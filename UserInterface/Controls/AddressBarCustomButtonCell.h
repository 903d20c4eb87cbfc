#pragma once
// The round buttons of the address bar (refresh, stop, home): an oval in the
// window's background colour with a thin rim and a drawn icon; hovering an
// enabled button fills the oval and draws the icon in the background colour,
// pressing it darkens the icon. The cell shows no title.
#include "AddressBar/AddressBarGeometry.h"
#include "Controls/CustomButtonCell.h"

class AddressBarCustomButtonCell : public CustomButtonCell
{
public:
    enum class Icon
    {
        None,
        Refresh,
        Stop,
        Home,
    };
    explicit AddressBarCustomButtonCell(Icon icon);

    void DefineColours() override { DefineGreyLineColours(); }
    void DrawBezel(const Cairo::RefPtr<Cairo::Context>& cairo, double width, double height) const override;

protected:
    // The line and background colours of the button's present state (the
    // border takes the line colour).
    struct Colours
    {
        Gdk::RGBA line;
        Gdk::RGBA background;
    };
    Colours GetColours() const;
    // Round caps and joins, in the line colour at that width.
    static void StrokeBezierPath(const Cairo::RefPtr<Cairo::Context>& cairo, const Gdk::RGBA& line,
                                 double lineWidth);

private:
    Gdk::RGBA ColourOfRole(AddressBarGeometry::ColourRole role) const;
    void DrawIcon(const Cairo::RefPtr<Cairo::Context>& cairo, const AddressBarRect& square,
                  const Gdk::RGBA& line, double lineWidth) const;
    static void DrawRefreshIcon(const Cairo::RefPtr<Cairo::Context>& cairo, const AddressBarRect& square,
                                const Gdk::RGBA& line, double lineWidth);
    static void DrawStopIcon(const Cairo::RefPtr<Cairo::Context>& cairo, const AddressBarRect& square,
                             const Gdk::RGBA& line, double lineWidth);
    static void DrawHomeIcon(const Cairo::RefPtr<Cairo::Context>& cairo, const AddressBarRect& square,
                             const Gdk::RGBA& line, double lineWidth);

    Icon m_icon;
};
