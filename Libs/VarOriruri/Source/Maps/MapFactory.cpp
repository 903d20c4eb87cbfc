// The map factory: the map class for each style number.
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Maps/BlockedMap.h"
#include "Maps/MapClasses.h"
#include "Maps/SiteMap.h"

// The map classes register here, beside the factory that makes them, so
// that every program that can make a map can also read one.
namespace
{
CPersistentClass<CNetMap> s_netMapClass;
CPersistentClass<CGridMap> s_gridMapClass;
CPersistentClass<CIsoMap> s_isoMapClass;
CPersistentClass<CCloudMap> s_cloudMapClass;
CPersistentClass<CSimMap> s_simMapClass;
CPersistentClass<CTocMap> s_tocMapClass;
CPersistentClass<CTreeMap> s_treeMapClass;
CPersistentClass<CXmlMap> s_xmlMapClass;
CPersistentClass<CBlockedMap> s_blockedMapClass;
} // namespace

std::unique_ptr<CSiteMap> CSiteMap::NewMap(std::unique_ptr<CMapStyle> style)
{
    if (!style)
        throw CMemFullError::GetSafeError(__FILE__, __LINE__);
    // No style can draw a site that refused the crawl: its map is the report.
    if (const CSite* site = g_theWeb.GetStartSite(); site && site->m_blocked)
        return std::make_unique<CBlockedMap>(std::move(style));
    switch (style->GetStyleNumber())
    {
    case 0:
        return std::make_unique<CNetMap>(std::move(style));
    case 1:
        return std::make_unique<CGridMap>(std::move(style));
    case 2:
        return std::make_unique<CIsoMap>(std::move(style));
    case 3:
        return std::make_unique<CTocMap>(std::move(style));
    case 4:
        return std::make_unique<CCloudMap>(std::move(style));
    case 5:
        return std::make_unique<CTreeMap>(std::move(style));
    case 6:
        return std::make_unique<CSimMap>(std::move(style));
    default:
        return std::make_unique<CXmlMap>(std::move(style));
    }
}
