/*
 * Copies isometric styles whole and defines their static persistent-class object.
 */
#include "Maps/IsoMapStyle.h"

std::unique_ptr<CMapStyle> CIsoMapStyle::Clone() const
{
    return std::make_unique<CIsoMapStyle>(*this);
}

static CPersistentClass<CIsoMapStyle> s_isoMapStyleClass;
