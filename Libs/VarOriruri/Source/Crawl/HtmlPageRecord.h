#pragma once
// The HTML link extractor over a page of the crawl: what it finds goes into
// the page record, its links through CPage::AddLinkOut.
#include "FrontEnds/HtmlCompiler.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>
#include <memory>

class CPage;
struct CResolvedAddress;

// The name index of a page check: normalised name to the name as written.
using CHtmlNameIndex = std::map<OsString, OsString>;

// Reads the page's stored HTML file at the local path into the page. Element
// names go to the name index when one is given. Throws the bare text
// "couldn't open file" when the file cannot be opened.
// The page record as the extractor sees it, for parsing from a stream.
std::unique_ptr<CHtmlPageSink> MakeHtmlPageRecord(CPage& page, CHtmlNameIndex* names);

// Hands the page a link the extractor found whose address was resolved
// ahead (CLink::ResolvesAhead), as the page record's AddLinkOut does.
void AddResolvedLinkOut(CPage& page, const CHtmlFoundLink& found, const CResolvedAddress& resolved);

// The extractor's settings for a page of the crawl, parsed with a page
// check or without one.
CHtmlCompilerSettings GetPageExtractorSettings(bool withCheck);

CHtmlParseStats ParseHtmlPage(CPage& page, const OsString& localPath, CHtmlNameIndex* names,
                              const CHtmlCompilerSettings& settings, uint64_t fixedPosition);
