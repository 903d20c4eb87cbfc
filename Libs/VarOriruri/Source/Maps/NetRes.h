#pragma once
// The images of a 3-D button style: the logo drawn for the root and the
// icon drawn on every first-row button, loaded from the style's paths as
// they are. An image that cannot be loaded stays empty.
#include "Drawing/DrawBitmap.h"

class CNetMapStyle;

class CNetRes
{
public:
    explicit CNetRes(const CNetMapStyle& style);

    CDrawBitmap m_logo;
    CDrawBitmap m_icon;
};
