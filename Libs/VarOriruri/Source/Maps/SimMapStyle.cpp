#include "Maps/SimMapStyle.h"

std::unique_ptr<CMapStyle> CSimMapStyle::Clone() const
{
    return std::make_unique<CSimMapStyle>(*this);
}

static CPersistentClass<CSimMapStyle> s_simMapStyleClass;
