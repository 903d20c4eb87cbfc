#pragma once
// A statistics rule: a number summed over every checked page (the value
// expression at each node the node path selects).
#include "Platform/StringTypes.h"

#include <cstdint>

class CStatsRule
{
public:
    OsString m_nodePath;
    OsString m_valueExpr;
    utfstring m_ruleId;
    int64_t m_total = 0;
};
