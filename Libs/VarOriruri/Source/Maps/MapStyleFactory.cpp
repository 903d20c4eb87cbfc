// The style factory: the style class for each style number.
#include "Maps/CloudMapStyle.h"
#include "Maps/GridMapStyle.h"
#include "Maps/IsoMapStyle.h"
#include "Maps/NetMapStyle.h"
#include "Maps/SimMapStyle.h"
#include "Maps/TocMapStyle.h"
#include "Maps/TreeMapStyle.h"
#include "Maps/XmlMapStyle.h"

// Turns a style number into a new style object that the caller owns. A number without a case of
// its own, negative ones included, goes to the XML style, which receives the number, so the result
// is never null and the number is not checked here. Shared settings are copied last, over what the
// constructor set; with a null copyFrom the constructor's values stay.
std::unique_ptr<CMapStyle> CMapStyle::NewStyle(int number, const CMapStyle* copyFrom)
{
    std::unique_ptr<CMapStyle> style;
    switch (number)
    {
    case CNetMapStyle::kStyleNumber:
        style = std::make_unique<CNetMapStyle>();
        break;
    case CGridMapStyle::kStyleNumber:
        style = std::make_unique<CGridMapStyle>();
        break;
    case CIsoMapStyle::kStyleNumber:
        style = std::make_unique<CIsoMapStyle>();
        break;
    case CTocMapStyle::kStyleNumber:
        style = std::make_unique<CTocMapStyle>();
        break;
    case CCloudMapStyle::kStyleNumber:
        style = std::make_unique<CCloudMapStyle>();
        break;
    case CTreeMapStyle::kStyleNumber:
        style = std::make_unique<CTreeMapStyle>();
        break;
    case CSimMapStyle::kStyleNumber:
        style = std::make_unique<CSimMapStyle>();
        break;
    default:
        style = std::make_unique<CXmlMapStyle>(number);
        break;
    }
    if (copyFrom)
        style->CopySharedSettings(*copyFrom);
    return style;
}
