/*
 * Connects the driver to the generated parser and returns its result.
 */
#include "WebAccess/RobotsParserDriver.h"

#include "WebAccess/RobotsParser.hh"

CRepParserDriver::~CRepParserDriver() = default;

int CRepParserDriver::RunGrammar()
{
    yy::CRepParser parser(*this);
    return parser.parse();
}
