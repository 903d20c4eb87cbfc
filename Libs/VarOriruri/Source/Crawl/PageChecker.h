#pragma once
// Page checking as the crawl reaches it. Checking sits above the crawl: it
// reads pages, links and sites and records issues on them, so the crawl
// includes none of its headers and knows a page validator only by name. The
// checking layer defines these functions (Checking/PageChecker.cpp) and
// CollectCrawlPage (Checking/CrawlCollect.cpp), which makes the validator.
#include "Crawl/HtmlPageRecord.h"

#include <memory>

class CRuleExpressionScope;
class CPage;
class CValidator;

// Checks a collected page with the collecting thread's validator.
void CheckCollectedPage(CValidator& validator, CPage& page);
// The validator is the HTML type validator.
bool IsHtmlValidator(const CValidator& validator);
// Page checking finds a page's links in its copy, so the link extractor
// may leave them to it.
bool CheckingFindsLinksInCopy();
// The index of the page's anchors the validator fills.
CHtmlNameIndex& GetValidatorAnchorIndex(CValidator& validator);

// OpenSP ahead of the check (Checking/PageCheckAhead.cpp): a crawl begins
// and ends it around its download threads; a finished download queues the
// page's run when the check will validate the page; the run left over
// after the page's collection is forgotten.
void BeginPageCheckAhead();
void EndPageCheckAhead();
void PageDownloadedForCheck(CPage& page);
void ForgetPageCheckAhead(CPage& page);

// Page checks that end while the next page is collected
// (Checking/PendingPageCheck.cpp): the crawl's visit loop lets a page's
// check leave its predicates running while a scope lives, and the scope
// finishes the check still waiting when it goes (scopes do not nest);
// FinishPendingPageCheck finishes it at once. While it lives, the checks
// run on its thread compile their rules' expressions once
// (Checking/RuleExpressionScope.h).
class CPendingPageCheckScope
{
public:
    CPendingPageCheckScope();
    ~CPendingPageCheckScope();
    CPendingPageCheckScope(const CPendingPageCheckScope&) = delete;
    CPendingPageCheckScope& operator=(const CPendingPageCheckScope&) = delete;

private:
    // The rules' expressions compiled once for the loop.
    std::unique_ptr<CRuleExpressionScope> m_ruleExpressions;
};
void FinishPendingPageCheck();
