#include "FrontEnds/HtmlParserDriver.h"

#include "Foundation/LogContext.h"
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlScanner.h"
#include "Platform/AppHost.h"

namespace
{

// A cancelled or terminating scan ends every parse.
bool StopRequested()
{
    return IsHostStopping(AppGetState());
}

} // namespace

CHtmlParserDriver::~CHtmlParserDriver() = default;

int CHtmlParserDriver::Parse(CHtmlParserDriver& driver)
{
    try
    {
        yy::CHtmlParser parser(driver);
        int result = 0;
        // When error recovery gives up (its stack ran empty, as after a
        // stray attribute between tags), the rest of the page is parsed on
        // its own. Every abandoned run has taken at least one token.
        for (;;)
        {
            const int64_t tokensBefore = driver.m_numTokens;
            const int run = parser.parse();
            if (run == 0)
                break;
            result = run;
            if (!driver.m_scanner || driver.m_scanner->AtEnd() || StopRequested() ||
                driver.m_numTokens == tokensBefore)
                break;
        }
        return result;
    }
    catch (const char* message)
    {
        g_theLog.Log(kLogCrawl, "CHtmlParserDriver::Parse caught error %hs\n", message ? message : "");
        driver.ScannerFailed(message ? message : "");
        return 2;
    }
}

int CHtmlParserDriver::NextToken(const char** value, yy::location* location)
{
    if (!m_scanner || StopRequested())
    {
        *value = "";
        m_currentToken = 0;
        return 0;
    }
    const int code = m_scanner->yylex(value, location);
    m_currentToken = code;
    if (code != 0)
        ++m_numTokens;
    return code;
}
