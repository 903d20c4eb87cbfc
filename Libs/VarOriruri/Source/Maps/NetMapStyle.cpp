/*
 * Holds the settings of the button map and moves them between memory, the document archive and the
 * preferences. The archive depends on field order, so Read and Write must name the fields in the
 * same sequence, while the preferences store each field by itself. A new setting has to be added
 * to the copy constructor, Read, Write, LoadPrefs and SavePrefs alike.
 */
#include "Maps/NetMapStyle.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

CNetMapStyle::CNetMapStyle()
{
    LogoPath.m_value = OsToUtf8(g_thePrefs.m_resDir + L"Logo.png");
    IconPath.m_value = OsToUtf8(g_thePrefs.m_resDir + L"Icon.png");
    ColorRow1.m_value = 6;
    ColorRow2.m_value = 0;
    ColorRowN.m_value = 1;
    ColorLine.m_value = 6;
    ColWidth.m_value = 100;
    ColSpacing.m_value = 0;
}

// Copies the values one by one; a field left out here would keep its initial value in every Clone.
CNetMapStyle::CNetMapStyle(const CNetMapStyle& other) : CMapStyle(other)
{
    LogoPath.m_value = other.LogoPath.m_value;
    IconPath.m_value = other.IconPath.m_value;
    ColorRow1.m_value = other.ColorRow1.m_value;
    ColorRow2.m_value = other.ColorRow2.m_value;
    ColorRowN.m_value = other.ColorRowN.m_value;
    ColorLine.m_value = other.ColorLine.m_value;
    ColWidth.m_value = other.ColWidth.m_value;
    ColSpacing.m_value = other.ColSpacing.m_value;
}

void CNetMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CNetMapStyle::Read\n");
    CMapStyle::Read(in);
    const uint16_t schema = in.GetStoredSchema(this);
    LogoPath.m_value = in.ReadStringUtf8();
    IconPath.m_value = in.ReadStringUtf8();
    ColorRow1.m_value = in.ReadLong();
    ColorRowN.m_value = in.ReadLong();
    ColorLine.m_value = in.ReadLong();
    // Later fields were appended at the end, which is why ColorRow2 follows ColorLine. With an
    // older schema the absent fields are not read and keep the values they had, such as a column
    // width of 100 from the constructor.
    if (schema >= 2)
        ColorRow2.m_value = in.ReadLong();
    if (schema >= 4)
    {
        ColWidth.m_value = in.ReadLong();
        ColSpacing.m_value = in.ReadLong();
    }
}

void CNetMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CNetMapStyle::Write\n");
    CMapStyle::Write(out);
    out.WriteStringUtf8(LogoPath.m_value);
    out.WriteStringUtf8(IconPath.m_value);
    // The sequence matches Read, with all six numbers written every time.
    for (const CPrefsLong* number : {&ColorRow1, &ColorRowN, &ColorLine, &ColorRow2, &ColWidth, &ColSpacing})
        out.WriteLong(static_cast<long>(number->m_value));
}

void CNetMapStyle::LoadPrefs()
{
    LogoPath.Load();
    IconPath.Load();
    for (CPrefsLong* number : {&ColorRow1, &ColorRowN, &ColorLine, &ColorRow2, &ColWidth, &ColSpacing})
        number->Load();
    CMapStyle::LoadPrefs();
}

void CNetMapStyle::SavePrefs()
{
    LogoPath.Save();
    IconPath.Save();
    for (CPrefsLong* number : {&ColorRow1, &ColorRowN, &ColorLine, &ColorRow2, &ColWidth, &ColSpacing})
        number->Save();
    CMapStyle::SavePrefs();
}

std::unique_ptr<CMapStyle> CNetMapStyle::Clone() const
{
    return std::make_unique<CNetMapStyle>(*this);
}

static CPersistentClass<CNetMapStyle> s_netMapStyleClass;
