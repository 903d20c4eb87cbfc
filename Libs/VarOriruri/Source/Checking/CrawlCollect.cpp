#include "Crawl/CrawlCollect.h"

#include "Checking/Validator.h"
#include "Crawl/Page.h"

void CollectCrawlPage(CPage& page)
{
    // One page validator per collected page, gone with the page's check.
    CValidator validator;
    page.Collect(&validator);
}
