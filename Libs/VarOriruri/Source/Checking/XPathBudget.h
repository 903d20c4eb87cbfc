#pragma once
// Bounds the work of the XPath expressions that run on a document while the
// budget is in scope: libxml2 counts the steps of an evaluation and fails
// it once they pass the limit (the evaluation then yields nothing). Rule
// files are trusted, pages are not: an expression with a nested axis over a
// huge page would otherwise run for hours.
#include "Foundation/Xml/XmlDoc.h"

#include <libxml/xpath.h>

class CXPathBudget
{
public:
    // Steps one rule may take on one page, and all predicates together.
    static constexpr unsigned long kRuleSteps = 20'000'000;
    static constexpr unsigned long kPageSteps = 100'000'000;

    CXPathBudget(const CXmlDoc& document, unsigned long steps) : CXPathBudget(document.GetContext(), steps) {}
    CXPathBudget(xmlXPathContextPtr context, unsigned long steps) : m_context(context)
    {
        if (!m_context)
            return;
        m_context->opLimit = steps;
        m_context->opCount = 0;
    }
    ~CXPathBudget()
    {
        if (!m_context)
            return;
        m_context->opLimit = 0;
        m_context->opCount = 0;
    }
    CXPathBudget(const CXPathBudget&) = delete;
    CXPathBudget& operator=(const CXPathBudget&) = delete;

    bool Exhausted() const { return m_context && m_context->opCount >= m_context->opLimit; }
    unsigned long Used() const { return m_context ? m_context->opCount : 0; }

private:
    xmlXPathContextPtr m_context;
};
