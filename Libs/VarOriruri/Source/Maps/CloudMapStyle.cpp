/*
 * Archives just what CMapStyle stores, adding a trace line each way, and clones through the copy
 * constructor, which carries the ring radius over.
 */
#include "Maps/CloudMapStyle.h"

#include "Foundation/LogContext.h"

void CCloudMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CCloudMapStyle::Read\n");
    CMapStyle::Read(in);
}

void CCloudMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CCloudMapStyle::Write\n");
    CMapStyle::Write(out);
}

std::unique_ptr<CMapStyle> CCloudMapStyle::Clone() const
{
    return std::make_unique<CCloudMapStyle>(*this);
}

static CPersistentClass<CCloudMapStyle> s_cloudMapStyleClass;
