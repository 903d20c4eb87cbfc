#include "Crawl/CrawlCollect.h"

#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"

void CollectCrawlPage(CPage& page)
{
    // One page validator per collected page, gone with the page's check.
    CValidator validator;
    // OpenSP's run made ahead for the page is of no use once the page is
    // collected, whichever way its collection ended.
    struct CForget
    {
        CPage& m_page;
        ~CForget() { ForgetPageCheckAhead(m_page); }
    } forget{page};
    page.Collect(&validator);
}
