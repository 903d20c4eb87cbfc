#pragma once
// The receiver of the robots.txt grammar's actions. The grammar reads its
// tokens through yylex and calls the other operations as it recognises
// user-agent lines, rules, sitemap lines and the ends of groups. Texts are
// zero-terminated bytes owned by the scanner; they stay valid as long as the
// scanner does. CRepCompiler is the engine's implementation.
#include "WebAccess/Robots/RobotsLocation.h"

class CRepParserDriver
{
public:
    CRepParserDriver() = default;
    CRepParserDriver(const CRepParserDriver&) = delete;
    CRepParserDriver& operator=(const CRepParserDriver&) = delete;

    // The next token number (0 at the end of the input) with its text and
    // location.
    virtual int yylex(const char** value, CRepLocation* location) = 0;
    // Runs the grammar over the whole input.
    virtual void Parse() = 0;
    // A group (user-agent lines and the rules after them) has ended.
    virtual void EndRecord() = 0;
    // A user-agent line: ours is 1 for the program's own agent names and
    // for "*", 0 for any other agent.
    virtual void UserAgent(int ours, const char* agent) = 0;
    virtual void Allow(const char* path) = 0;
    virtual void Disallow(const char* path) = 0;
    virtual void Sitemap(const char* address) = 0;
    // The grammar met a token it cannot accept ("syntax error"), or an
    // action reported an error of its own.
    virtual void Error(const CRepLocation& location, const char* message) = 0;
    virtual ~CRepParserDriver();

protected:
    // One run of the grammar with this driver: 0 when the whole input was
    // accepted, 1 after a syntax error. A fatal scanner error passes through
    // as a thrown message text (const char*).
    int RunGrammar();
};
