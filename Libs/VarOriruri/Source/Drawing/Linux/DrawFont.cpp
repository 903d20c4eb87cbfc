// Map fonts are Pango font descriptions; fontconfig resolves the family
// (with fonts-liberation2, "Arial" is Liberation Sans) when text is measured.
#include "Drawing/DrawFont.h"

#include "Foundation/Text/TextConversion.h"

#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <utility>

CDrawFont::CDrawFont(const CFontRecord& record) : m_font(pango_font_description_new())
{
    const utfstring family = OsToUtf8(record.faceName);
    pango_font_description_set_family(m_font, family.c_str());
    // A size from a stored document is cut to what Pango can represent.
    const int64_t points = record.height < 0 ? std::min<int64_t>(-record.height, G_MAXINT / PANGO_SCALE) : 0;
    pango_font_description_set_size(m_font, static_cast<gint>(points * PANGO_SCALE));
}

CDrawFont::CDrawFont(const CDrawFont& other)
    : m_font(other.m_font ? pango_font_description_copy(other.m_font) : nullptr)
{
}

CDrawFont::~CDrawFont()
{
    Release();
}

void CDrawFont::Release()
{
    if (m_font)
        pango_font_description_free(std::exchange(m_font, nullptr));
}

utfstring CDrawFont::GetFamilyName() const
{
    const char* family = m_font ? pango_font_description_get_family(m_font) : nullptr;
    if (!family)
        return {};
    const utfstring name = family;
    return name.size() <= 255 ? name : utfstring();
}

double CDrawFont::GetPointSize() const
{
    return m_font ? static_cast<double>(pango_font_description_get_size(m_font)) / PANGO_SCALE : 0.0;
}
