/*
 * Runs the generated grammar with this driver as receiver of its actions.
 */
#include "WebAccess/Robots/RobotsParserDriver.h"

#include "WebAccess/Robots/RobotsParser.hh"

CRepParserDriver::~CRepParserDriver() = default;

int CRepParserDriver::RunGrammar()
{
    yy::CRepParser parser(*this);
    return parser.parse();
}
