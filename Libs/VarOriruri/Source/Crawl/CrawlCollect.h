#pragma once
// The collection of one page during a traversal, on the scan thread:
// CPage::Collect without page checking (no validator exists yet).
class CPage;

void CollectCrawlPage(CPage& page);
