/*
 * Scopes nest per thread: each saves the pointer it replaces and restores it, so they must end in
 * reverse order.
 */
#include "Checking/RuleExpressionScope.h"

namespace
{

thread_local CXPathExpressionCache* t_current = nullptr;

} // namespace

CRuleExpressionScope::CRuleExpressionScope() : m_outer(t_current)
{
    t_current = &m_compiled;
}

CRuleExpressionScope::~CRuleExpressionScope()
{
    t_current = m_outer;
}

CXPathExpressionCache* CRuleExpressionScope::Current()
{
    return t_current;
}
