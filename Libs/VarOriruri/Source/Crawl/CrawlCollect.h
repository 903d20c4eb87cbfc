#pragma once
// The collection of one page during a traversal, on the scan thread:
// CPage::Collect with a page validator of its own.
class CPage;

void CollectCrawlPage(CPage& page);
