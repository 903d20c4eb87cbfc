#pragma once
// XPath expressions compiled once and kept, for a thread that evaluates the
// same expressions on one document after another. Each is compiled with its
// "//" steps taken as descendant walks where that selects the same nodes
// (XPathDescendantSteps.h), which libxml2 evaluates much faster; its step
// counts are those of the rewritten text. libxml2 writes into a
// compiled expression while it evaluates it (it keeps the functions it
// looked up in its steps), so a cache serves one thread at a time.
//
// Under a filter that takes the first or last node ("(a | b)[1]",
// "f()[last()]") libxml2 also swaps the branches of a union by the cost it
// measured, so the steps a kept expression counts would depend on the
// evaluations before it, and the step budgets must not. Such an expression
// is compiled afresh for each evaluation, as its text would be.
#include "Platform/StringTypes.h"

#include <libxml/xpath.h>

#include <memory>
#include <unordered_map>

class CXPathExpressionCache
{
public:
    CXPathExpressionCache() = default;
    CXPathExpressionCache(const CXPathExpressionCache&) = delete;
    CXPathExpressionCache& operator=(const CXPathExpressionCache&) = delete;

    // The expression compiled, valid until the next call with the same text;
    // null when it does not compile (its evaluation fails as the text's
    // would).
    xmlXPathCompExprPtr Get(const OsString& xpath);

    // Whether libxml2 may reorder the expression as it evaluates it: the
    // text has a union and a filter (a parenthesis or call with a predicate).
    static bool MayReorder(const OsString& xpath);

private:
    struct Free
    {
        void operator()(xmlXPathCompExprPtr compiled) const { xmlXPathFreeCompExpr(compiled); }
    };
    struct CEntry
    {
        std::unique_ptr<xmlXPathCompExpr, Free> m_compiled;
        bool m_afresh = false;
    };
    static std::unique_ptr<xmlXPathCompExpr, Free> Compile(const OsString& xpath);

    std::unordered_map<OsString, CEntry> m_compiled;
};
