#include "App/AutomapEntry.h"

#include <cstdio>

int RunAutomap(const std::string& report)
{
    std::fprintf(stderr, "quorv: -automap %s: not available in this build\n", report.c_str());
    return 2;
}
