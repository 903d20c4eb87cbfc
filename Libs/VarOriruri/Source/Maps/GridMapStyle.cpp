/*
 * Copies the grid map's style and defines its persistent class object.
 */
#include "Maps/GridMapStyle.h"

std::unique_ptr<CMapStyle> CGridMapStyle::Clone() const
{
    return std::make_unique<CGridMapStyle>(*this);
}

static CPersistentClass<CGridMapStyle> s_gridMapStyleClass;
