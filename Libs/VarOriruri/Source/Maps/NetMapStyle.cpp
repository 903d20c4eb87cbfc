#include "Maps/NetMapStyle.h"

std::unique_ptr<CMapStyle> CNetMapStyle::Clone() const
{
    return std::make_unique<CNetMapStyle>(*this);
}

static CPersistentClass<CNetMapStyle> s_netMapStyleClass;
