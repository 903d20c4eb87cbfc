#include "Maps/CloudMapStyle.h"

std::unique_ptr<CMapStyle> CCloudMapStyle::Clone() const
{
    return std::make_unique<CCloudMapStyle>(*this);
}

static CPersistentClass<CCloudMapStyle> s_cloudMapStyleClass;
