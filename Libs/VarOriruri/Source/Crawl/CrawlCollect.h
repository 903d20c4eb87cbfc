#pragma once
// The collection of one page during a traversal, on the scan thread:
// download (headers only for a do-not-download address) after the
// politeness delay, then, for an HTML page that follows its links, the
// link extractor over the page record, whose links go through
// CPage::AddLinkOut to the web.
//
// INTERIM, until page download and collection are built: no page checking
// runs, so the link extractor's plain-HTML path always supplies the links,
// and redirects only move the page's base address. Page download replaces
// this with CPage::Collect; the traversal calls only CollectCrawlPage.
class CPage;

void CollectCrawlPage(CPage& page);
