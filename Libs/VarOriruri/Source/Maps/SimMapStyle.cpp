/*
 * Holds the tower style's values and carries them between defaults, archive, preferences and
 * copies, each of which names the settings one by one, so a new setting has to be added to all of
 * them.
 */
#include "Maps/SimMapStyle.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"

CSimMapStyle::CSimMapStyle()
{
    TowerColorScheme.m_value = 0;
    Spacing.m_value = 4;
    DropHeight.m_value = 8;
    DropSize.m_value = 2;
    Depth.m_value = 3;
}

// A value left out here would keep the new object's initial one, and Clone would lose the setting.
CSimMapStyle::CSimMapStyle(const CSimMapStyle& other) : CMapStyle(other), m_towerColours(other.m_towerColours)
{
    TowerColorScheme.m_value = other.TowerColorScheme.m_value;
    Spacing.m_value = other.Spacing.m_value;
    DropHeight.m_value = other.DropHeight.m_value;
    DropSize.m_value = other.DropSize.m_value;
    Depth.m_value = other.Depth.m_value;
}

void CSimMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CSimMapStyle::Read\n");
    CMapStyle::Read(in);
    // Below schema 5 this class has nothing stored. Schema 5 has an extra number, read only to get
    // past it; the scheme and the colours come with 6 and the depth with 8. Fields not read keep
    // their values.
    const uint16_t schema = in.GetStoredSchema(this);
    if (schema < 5)
        return;
    if (schema == 5)
        in.ReadLong();
    DropHeight.m_value = in.ReadLong();
    DropSize.m_value = in.ReadLong();
    Spacing.m_value = in.ReadLong();
    if (schema < 6)
        return;
    TowerColorScheme.m_value = in.ReadLong();
    for (DrawColour& colour : m_towerColours)
        colour = in.ReadInt();
    if (schema >= 8)
        Depth.m_value = in.ReadLong();
}

void CSimMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CSimMapStyle::Write\n");
    CMapStyle::Write(out);
    // The order has to match what Read expects from schema 8 on.
    for (const CPrefsLong* number : {&DropHeight, &DropSize, &Spacing, &TowerColorScheme})
        out.WriteLong(static_cast<long>(number->m_value));
    for (const DrawColour colour : m_towerColours)
        out.WriteInt(colour);
    out.WriteLong(static_cast<long>(Depth.m_value));
}

// The tower colours are not loaded here; they travel with the archive and with copies.
void CSimMapStyle::LoadPrefs()
{
    for (CPrefsLong* number : {&Spacing, &DropHeight, &DropSize, &TowerColorScheme, &Depth})
        number->Load();
    CMapStyle::LoadPrefs();
}

void CSimMapStyle::SavePrefs()
{
    for (CPrefsLong* number : {&Spacing, &DropHeight, &DropSize, &TowerColorScheme, &Depth})
        number->Save();
    CMapStyle::SavePrefs();
}

std::unique_ptr<CMapStyle> CSimMapStyle::Clone() const
{
    return std::make_unique<CSimMapStyle>(*this);
}

static CPersistentClass<CSimMapStyle> s_simMapStyleClass;
