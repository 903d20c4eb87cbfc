#include "FrontEnds/JScriptParserDriver.h"

#include "FrontEnds/FrontEndHost.h"
#include "FrontEnds/JScriptParser.hh"
#include "FrontEnds/JScriptScanner.h"

CJScriptParserDriver::~CJScriptParserDriver() = default;

void CJScriptParserDriver::Parse(CJScriptParserDriver& driver)
{
    try
    {
        yy::CJScriptParser parser(driver);
        driver.BeginScript();
        parser.parse();
        driver.EndScript();
    }
    catch (const char* message)
    {
        FrontEndHost::Log(2, "CJScriptParserDriver::Parse caught error %s\n", message ? message : "");
    }
}

int CJScriptParserDriver::NextToken(const char** value, yy::location* location)
{
    if (!m_tokenSource || FrontEndHost::StopRequested())
    {
        *value = "";
        if (m_tokenSource)
            *location = m_tokenSource->GetLocation();
        return 0;
    }
    return m_tokenSource->yylex(value, location);
}

yy::location CJScriptParserDriver::StartLocation() const
{
    return m_tokenSource ? m_tokenSource->GetLocation() : yy::location();
}
