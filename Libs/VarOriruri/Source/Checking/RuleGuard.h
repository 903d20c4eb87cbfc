#pragma once
#include "Foundation/Error.h"
#include "Foundation/LogContext.h"

#include <exception>

// Runs one rule's work, logging what an expression raised so that one bad
// rule or page leaves the other rules to run.
template <typename Call> void RunRuleGuarded(const utfstring& ruleId, Call&& call)
{
    try
    {
        call();
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "CValidator::CheckRules: rule %hs failed\n", ruleId.c_str());
        CError::Release(error);
    }
    catch (const std::exception& exception)
    {
        g_theLog.Log(kLogError, "CValidator::CheckRules: rule %hs failed: %hs\n", ruleId.c_str(),
                     exception.what());
    }
}
