/*
 * Adds one number, the expansion depth, to what the base style archives, copies and keeps in the
 * preferences. Read has to mirror Write: base part first, then the depth.
 */
#include "Maps/TreeMapStyle.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"

std::unique_ptr<CMapStyle> CTreeMapStyle::Clone() const
{
    return std::make_unique<CTreeMapStyle>(*this);
}

void CTreeMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CTreeMapStyle::Write\n");
    CMapStyle::Write(out);
    out.WriteLong(static_cast<long>(expansionDepth.m_value));
}

void CTreeMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CTreeMapStyle::Read\n");
    const uint16_t schema = in.GetStoredSchema(this);
    CMapStyle::Read(in);
    // Older documents end the style without a depth, and reading one anyway would swallow the data
    // that follows. The member then keeps its value, 2 on a newly constructed style.
    if (schema >= kExpansionDepthSchema)
        expansionDepth.m_value = in.ReadLong();
}

void CTreeMapStyle::LoadPrefs()
{
    expansionDepth.Load();
    CMapStyle::LoadPrefs();
}

void CTreeMapStyle::SavePrefs()
{
    expansionDepth.Save();
    CMapStyle::SavePrefs();
}

static CPersistentClass<CTreeMapStyle> s_treeMapStyleClass;
