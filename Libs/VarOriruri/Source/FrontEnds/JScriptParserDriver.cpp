#include "FrontEnds/JScriptParserDriver.h"

#include "Foundation/LogContext.h"
#include "FrontEnds/JScriptParser.hh"
#include "FrontEnds/JScriptScanner.h"
#include "Platform/AppHost.h"

namespace
{

// A cancelled or terminating scan ends every parse.
bool StopRequested()
{
    return IsHostStopping(AppGetState());
}

} // namespace

CJScriptParserDriver::~CJScriptParserDriver() = default;

void CJScriptParserDriver::Parse(CJScriptParserDriver& driver)
{
    try
    {
        yy::CJScriptParser parser(driver);
        driver.BeginScript();
        // When error recovery gives up part-way (its stack ran empty), the
        // rest of the script is parsed on its own rather than lost. Every
        // abandoned run has taken at least one token, so this ends.
        for (;;)
        {
            const unsigned long tokensBefore = driver.m_tokensRead;
            if (parser.parse() == 0 || driver.m_tokenSource == nullptr || driver.m_tokenSource->AtEnd() ||
                StopRequested() || driver.m_tokensRead == tokensBefore)
                break;
        }
        driver.EndScript();
    }
    catch (const char* message)
    {
        g_theLog.Log(kLogCrawl, "CJScriptParserDriver::Parse caught error %hs\n", message ? message : "");
    }
}

int CJScriptParserDriver::NextToken(const char** value, yy::location* location)
{
    if (!m_tokenSource || StopRequested())
    {
        *value = "";
        if (m_tokenSource)
            *location = m_tokenSource->GetLocation();
        return 0;
    }
    const int code = m_tokenSource->yylex(value, location);
    if (code != 0)
        ++m_tokensRead;
    return code;
}

yy::location CJScriptParserDriver::StartLocation() const
{
    return m_tokenSource ? m_tokenSource->GetLocation() : yy::location();
}
