#pragma once
// XPath expressions compiled once and kept, for a thread that evaluates the
// same expressions on one document after another. libxml2 writes into a
// compiled expression while it evaluates it (it keeps the functions it
// looked up in its steps), so a cache serves one thread at a time.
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

    // The expression compiled, from the first call with its text on; null
    // when it does not compile (its evaluation fails as the text's would).
    xmlXPathCompExprPtr Get(const OsString& xpath);

private:
    struct Free
    {
        void operator()(xmlXPathCompExprPtr compiled) const { xmlXPathFreeCompExpr(compiled); }
    };
    std::unordered_map<OsString, std::unique_ptr<xmlXPathCompExpr, Free>> m_compiled;
};
