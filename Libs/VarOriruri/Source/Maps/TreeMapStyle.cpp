#include "Maps/TreeMapStyle.h"

std::unique_ptr<CMapStyle> CTreeMapStyle::Clone() const
{
    return std::make_unique<CTreeMapStyle>(*this);
}

static CPersistentClass<CTreeMapStyle> s_treeMapStyleClass;
