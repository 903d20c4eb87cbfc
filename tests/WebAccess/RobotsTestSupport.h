#pragma once
// Shared pieces of the robots.txt tests: a site that records its patterns,
// a driver that records the grammar's actions, and the scanner's tokens.
#include "WebAccess/Robots/RobotsCompiler.h"
#include "WebAccess/Robots/RobotsParser.hh"
#include "WebAccess/Robots/RobotsPattern.h"
#include "WebAccess/Robots/RobotsScanner.h"

#include <sstream>
#include <string>
#include <vector>

namespace robots_test
{

using token = yy::CRepParser::token;

// A site on one server that keeps the patterns it is given.
class RecordingSite : public CRobotsSite
{
public:
    explicit RecordingSite(std::string server = "http://example.com") : server(std::move(server)) {}

    utfstring GetServerUrl() const override { return server; }
    utfstring GetHomeUrl() const override { return server + "/"; }
    void AddRobotsBlock(CRobotsPattern pattern) override { patterns.push_back(std::move(pattern)); }

    std::string server;
    std::vector<CRobotsPattern> patterns;
};

// Reads robots.txt text into the site's patterns; returns the compiler's
// sitemap address.
inline std::string Compile(RecordingSite& site, const std::string& text)
{
    std::istringstream input(text);
    CRepCompiler compiler(&site, input);
    compiler.Parse();
    return compiler.GetSitemapUrl();
}

// Records every action of the grammar as one line of text.
class RecordingDriver : public CRepParserDriver
{
public:
    explicit RecordingDriver(const std::string& text) : m_input(text), m_scanner(m_input) {}

    int yylex(const char** value, CRepLocation* location) override
    {
        const int code = m_scanner.yylex(value, location);
        if (code != 0)
            lastLine = location->begin.line;
        return code;
    }
    void Parse() override { result = RunGrammar(); }
    void EndRecord() override { calls.push_back("end"); }
    void UserAgent(int ours, const char* agent) override
    {
        calls.push_back("agent " + std::to_string(ours) + " [" + agent + "]");
    }
    void Allow(const char* path) override { calls.push_back(std::string("allow [") + path + "]"); }
    void Disallow(const char* path) override { calls.push_back(std::string("disallow [") + path + "]"); }
    void Sitemap(const char* address) override { calls.push_back(std::string("sitemap [") + address + "]"); }
    void Error(const CRepLocation& location, const char* message) override
    {
        calls.push_back("error line " + std::to_string(location.begin.line) + " " + message);
    }

    std::vector<std::string> calls;
    int result = -1;
    // The line of the last token read.
    long lastLine = 0;

private:
    std::istringstream m_input;
    CRepScanner m_scanner;
};

inline std::string TokenName(int code)
{
    switch (code)
    {
    case 0:
        return "END";
    case token::USERAGENT:
        return "USERAGENT";
    case token::VALUE:
        return "VALUE";
    case token::ALLOW:
        return "ALLOW";
    case token::DISALLOW:
        return "DISALLOW";
    case token::FIELD:
        return "FIELD";
    case token::SITEMAP:
        return "SITEMAP";
    case token::OURAGENT:
        return "OURAGENT";
    case token::STAR:
        return "STAR";
    default:
        return "?" + std::to_string(code);
    }
}

} // namespace robots_test
