/*
 * Runs CPage::Collect on the page with no validator passed.
 */
#include "Crawl/CrawlCollect.h"

#include "Crawl/Page.h"

void CollectCrawlPage(CPage& page)
{
    page.Collect(nullptr);
}
