/*
 * Copies the style by its copy constructor and defines its persistent-class object.
 */
#include "Maps/TocMapStyle.h"

std::unique_ptr<CMapStyle> CTocMapStyle::Clone() const
{
    return std::make_unique<CTocMapStyle>(*this);
}

static CPersistentClass<CTocMapStyle> s_tocMapStyleClass;
