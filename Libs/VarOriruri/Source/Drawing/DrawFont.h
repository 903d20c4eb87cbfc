#pragma once
// A font of the map drawing, made from a style's font record: the record's
// face name at the record's size in points. The weight is not used.
#include "Drawing/DrawingStyle.h"
#include "Platform/StringTypes.h"

struct _PangoFontDescription;

class CDrawFont
{
public:
    explicit CDrawFont(const CFontRecord& record);
    CDrawFont(const CDrawFont& other);
    CDrawFont& operator=(const CDrawFont&) = delete;
    ~CDrawFont();

    // Frees the font; the object then holds none.
    void Release();
    bool IsEmpty() const { return m_font == nullptr; }

    // The family name (UTF-8); empty when it needs more than 255 bytes or
    // there is no font.
    utfstring GetFamilyName() const;
    // The size in points; 0 without a font.
    double GetPointSize() const;
    const _PangoFontDescription* GetDescription() const { return m_font; }

private:
    _PangoFontDescription* m_font = nullptr;
};
