#include "Crawl/CrawlCollect.h"

#include "Checking/PendingPageCheck.h"
#include "Checking/Validator.h"
#include "Crawl/Page.h"
#include "Crawl/PageChecker.h"

#include <memory>

void CollectCrawlPage(CPage& page)
{
    // One page validator per collected page, gone with the page's check:
    // at the end of the collection, or once its predicates are filed when
    // the crawl lets the check finish later.
    auto validator = std::make_unique<CValidator>();
    {
        // OpenSP's run made ahead for the page is of no use once the page
        // is collected, whichever way its collection ended.
        struct CForget
        {
            CPage& m_page;
            ~CForget() { ForgetPageCheckAhead(m_page); }
        } forget{page};
        try
        {
            page.Collect(validator.get());
        }
        catch (...)
        {
            CPendingPageCheck::Hold(std::move(validator));
            throw;
        }
    }
    CPendingPageCheck::Hold(std::move(validator));
}
