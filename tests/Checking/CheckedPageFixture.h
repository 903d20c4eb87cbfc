#pragma once
// Pages of one hand-made site with the status and MIME types a test gives,
// for the page checker's tests.
#include "Crawl/CrawlTestSupport.h"

class CheckedPageFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = MakeSite("http://example.test/");
    }

    // A page at the path with the response's status and MIME type and the
    // expected MIME type. Its local file exists, so that a check names no
    // cache file for it.
    CPage* Page(const char* path, int32_t status, const char* mimeType, const char* expected = "")
    {
        CPage* page = AddPage(m_home, path);
        page->m_headers.SetStatus(status);
        page->m_headers.m_mimeType = mimeType;
        CLink::SetPooled(page->m_expectedMimeType, expected);
        page->m_localFile = L"/dev/null";
        return page;
    }

    CPage* m_home = nullptr;
};
