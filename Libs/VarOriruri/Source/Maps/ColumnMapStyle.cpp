/*
 * Carries four layout numbers of a map style between the archive, the settings store and copies,
 * next to the data of CMapStyle. Read and Write must agree on the order of the numbers, since the
 * archive holds bare values.
 */
#include "Maps/ColumnMapStyle.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"

CColumnMapStyle::CColumnMapStyle(const char* className, int64_t borderWidth, int64_t shadowSize,
                                 int64_t colWidth, int64_t colSpacing)
    : m_className(className)
{
    border.m_value = borderWidth;
    shadow.m_value = shadowSize;
    ColWidth.m_value = colWidth;
    ColSpacing.m_value = colSpacing;
}

// The values are copied one by one, so a number added to the class needs its own line here.
CColumnMapStyle::CColumnMapStyle(const CColumnMapStyle& other)
    : CMapStyle(other), m_className(other.m_className)
{
    border.m_value = other.border.m_value;
    shadow.m_value = other.shadow.m_value;
    ColWidth.m_value = other.ColWidth.m_value;
    ColSpacing.m_value = other.ColSpacing.m_value;
}

void CColumnMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "%s::Read\n", m_className);
    CMapStyle::Read(in);
    const uint16_t schema = in.GetStoredSchema(this);
    // Older data holds fewer numbers: schema 3 supplies border and shadow only, schema 1 none of
    // the four. Whatever is absent keeps the value it had before reading.
    if (schema >= 2)
    {
        border.m_value = in.ReadLong();
        shadow.m_value = in.ReadLong();
    }
    if (schema >= 4)
    {
        ColWidth.m_value = in.ReadLong();
        ColSpacing.m_value = in.ReadLong();
    }
}

void CColumnMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "%s::Write\n", m_className);
    CMapStyle::Write(out);
    // The full set in this order is what Read expects from schema 4 on.
    for (const CPrefsLong* number : {&border, &shadow, &ColWidth, &ColSpacing})
        out.WriteLong(static_cast<long>(number->m_value));
}

void CColumnMapStyle::LoadPrefs()
{
    for (CPrefsLong* number : {&border, &shadow, &ColWidth, &ColSpacing})
        number->Load();
    CMapStyle::LoadPrefs();
}

void CColumnMapStyle::SavePrefs()
{
    for (CPrefsLong* number : {&border, &shadow, &ColWidth, &ColSpacing})
        number->Save();
    CMapStyle::SavePrefs();
}
