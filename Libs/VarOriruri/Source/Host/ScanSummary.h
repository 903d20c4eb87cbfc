#pragma once
// What a scan found, in figures: the pages of the web, the links to pages
// that failed, and the issues of each rule class.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>

struct ScanSummary
{
    int64_t pages = 0;       // every page of the web
    int64_t sitePages = 0;   // the pages of the start site
    int64_t resources = 0;   // images, style sheets, scripts and objects
    int64_t brokenPages = 0; // pages whose request failed
    int64_t brokenLinks = 0; // pairs of a page and a failed page it links to
    // Issues by the class code of their rule ("ERR", "ACC", ...); issues
    // of a rule in no class count under "other".
    std::map<utfstring, int64_t> issuesByClass;
};

// The figures of the global web, read under its lock.
ScanSummary SummarizeScan();
// The summary as lines of text, with the time the scan took.
utfstring FormatScanSummary(const ScanSummary& summary, int64_t milliseconds);
