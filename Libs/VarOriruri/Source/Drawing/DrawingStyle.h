#pragma once
// What a drawing takes from the style it is drawn in: the font and the text
// colour. The site map's styles provide it; the drawing layer knows nothing
// else of them.
#include "Drawing/Palette.h"
#include "Platform/StringTypes.h"

#include <cstdint>

// A font as a style describes it: height is minus the size in points;
// the face name is cut to 31 characters and terminated.
struct CFontRecord
{
    int64_t height = 0;
    int32_t weight = 0;
    wchar_t faceName[32] = {};
};

class CDrawingStyle
{
public:
    virtual ~CDrawingStyle() = default;

    virtual void GetFontRecord(CFontRecord& record) const = 0;
    // The font family as the user gave it (UTF-8, not cut).
    virtual const utfstring& GetFontFamily() const = 0;
    virtual int64_t GetFontPointSize() const = 0;
    // The text colour; kNoColour for the default.
    virtual DrawColour GetFontColour() const = 0;
};
