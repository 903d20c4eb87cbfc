#pragma once
// Every map class the factory makes by its stored tag: the drawn styles,
// the list maps, the XSLT map and the blocked-site map.
#include "Maps/BlockedMap.h"
#include "Maps/CloudMap.h"
#include "Maps/GridMap.h"
#include "Maps/ImageMap.h"
#include "Maps/IsoMap.h"
#include "Maps/NetMap.h"
#include "Maps/SimMap.h"
#include "Maps/TocMap.h"
#include "Maps/TreeMap.h"
#include "Maps/XmlMap.h"
