#pragma once
// The fixed expressions a page's check evaluates node by node (the link
// rules' node paths, value and context expressions, the statistics rules),
// compiled once for a crawl's visit loop rather than
// once per page and node. While a scope lives, the check run on its thread
// takes its compiled expressions from it; elsewhere (a thread with no scope)
// the expressions are compiled as before. The cache is the thread's alone
// and goes with the scope.
#include "Foundation/Xml/XPathExpressionCache.h"

class CRuleExpressionScope
{
public:
    CRuleExpressionScope();
    ~CRuleExpressionScope();
    CRuleExpressionScope(const CRuleExpressionScope&) = delete;
    CRuleExpressionScope& operator=(const CRuleExpressionScope&) = delete;

    // The cache of the innermost scope on the calling thread; null when
    // there is none. A compiled expression is taken right before each
    // evaluation: the cache may compile one afresh for a nested check.
    static CXPathExpressionCache* Current();

private:
    CXPathExpressionCache m_compiled;
    CXPathExpressionCache* m_outer;
};
