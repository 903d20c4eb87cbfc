#pragma once
// STAND-IN, until page download is built: the start-up and shut-down hooks
// of the built-in page images, which hold none.
#include "Crawl/Web.h"

class CPageRes
{
public:
    static void Init() {}
    static void Term() {}
};
