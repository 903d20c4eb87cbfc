/*
 * Holds the two layout limits shared by the levelled maps and carries them through the archive,
 * where Read and Write must keep the same order.
 */
#include "Maps/LevelledMap.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/LogContext.h"

CLevelledMap::CLevelledMap(std::unique_ptr<CMapStyle> style, const char* className, int oldExtraNumbers)
    : CImageMap(std::move(style)), m_className(className), m_oldExtraNumbers(oldExtraNumbers)
{
}

void CLevelledMap::SetDepthLimits(int64_t depthLimit, int64_t rowSwitchLevel, bool oneDeeper)
{
    // Both limits move together, so 3 and 2 become 4 and 3.
    m_depthLimit = depthLimit + (oneDeeper ? 1 : 0);
    m_rowSwitchLevel = rowSwitchLevel + (oneDeeper ? 1 : 0);
}

void CLevelledMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "%s::Read\n", m_className);
    CSiteMap::Read(in);
    m_depthLimit = in.ReadLong();
    m_rowSwitchLevel = in.ReadLong();
    // The old numbers must still be consumed, or whatever follows would be read from the wrong
    // place.
    if (in.GetStoredSchema(this) <= 1)
        for (int i = 0; i < m_oldExtraNumbers; ++i)
            in.ReadLong();
}

void CLevelledMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "%s::Write\n", m_className);
    CSiteMap::Write(out);
    out.WriteLong(static_cast<long>(m_depthLimit));
    out.WriteLong(static_cast<long>(m_rowSwitchLevel));
}
