/*
 * Registers the map classes through static objects built at program start, so that an archive can
 * make each by its stored tag.
 */
#include "Maps/MapClassStandIns.h"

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
} // namespace
