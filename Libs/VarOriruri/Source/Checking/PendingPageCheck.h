#pragma once
// The page check whose end is still to come. While a crawl's visit loop
// holds a CPendingPageCheckScope (Crawl/PageChecker.h), a page's check returns with the page's predicates
// still running on the predicate threads; the crawl keeps the page's validator here and the scan thread goes
// on with the next page. The check is ended (its findings filed in the rule set's order, its issues taken
// onto the page) once the next page's predicates have started (before that page's link records are taken),
// before the same page is checked again, when the crawl pauses and when the scope ends, however it ends; the
// rest (its link records and issues written into the copy, the statistics rules summed, the page check watch
// told, the copy freed) goes to the scope's check finisher thread (CCheckFinisher). At most one check waits
// here.
#include <memory>

class CPage;
class CValidator;

class CPendingPageCheck
{
public:
    // Whether a page check may leave its end for later now.
    static bool IsAllowed();
    // Whether crawls let checks end later at all (the default; tests compare
    // with checks ended at once); returns the setting before.
    static bool SetEnabled(bool enabled);
    // Keeps the validator whose check is still to finish, finishing the
    // one kept before; one whose check has finished is simply destroyed.
    static void Hold(std::unique_ptr<CValidator> validator);
    // Finishes the check waiting, if any.
    static void Finish();
    // Finishes the check waiting when it is the page's.
    static void FinishIfPage(const CPage* page);
};
