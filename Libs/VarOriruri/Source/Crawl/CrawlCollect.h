#pragma once
// The collection of one page during a traversal, on the scan thread:
// CPage::Collect with a page validator of its own. The checking layer,
// which makes the validator, defines it (Checking/CrawlCollect.cpp).
class CPage;

void CollectCrawlPage(CPage& page);
