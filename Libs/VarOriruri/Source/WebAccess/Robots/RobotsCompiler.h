#pragma once
// Applies the robots.txt rules to a site: reads the file with the robots.txt
// scanner and grammar, keeps the group addressed to the program's own agent
// names (or else the "*" group), and gives the site one allow or block
// pattern per path of that group.
//
// Group selection: a group naming one of our agents anywhere is ours; a group
// naming "*" and only other agents is a "*" group; a group naming only other
// agents is ignored. Our groups replace every "*" group; later groups of the
// same standing add their new paths and never change a path already taken.
// Within one group an Allow wins over a Disallow of the same path.
#include "WebAccess/Robots/RobotsParserDriver.h"
#include "WebAccess/Robots/RobotsPattern.h"
#include "WebAccess/Robots/RobotsScanner.h"

#include <iosfwd>
#include <map>
#include <string>

class CRepCompiler : public CRepParserDriver
{
public:
    // Where the collected rules came from.
    enum : int
    {
        kNoRules = 0,
        kStarRules = 1,
        kOurRules = 2,
    };
    // The group being read.
    enum : int
    {
        kNoGroup = 0,
        kStarGroup = 1,
        kOurGroup = 2,
        kOtherGroup = 3,
    };
    // Verdicts of a path.
    enum : int
    {
        kAllowed = 0,
        kBlocked = 1,
    };
    using RuleMap = std::map<std::string, int>;

    // Reads from the input stream; the patterns go to the site.
    CRepCompiler(CRobotsSite* site, std::istream& input);
    ~CRepCompiler() override;

    int yylex(const char** value, CRepLocation* location) override;
    // Runs the grammar once over the whole input, then hands the collected
    // rules to the site as patterns. A syntax error or a fatal scanner error
    // ends the reading; the rules collected before it still apply.
    void Parse() override;
    void EndRecord() override;
    void UserAgent(int ours, const char* agent) override;
    void Allow(const char* path) override;
    void Disallow(const char* path) override;
    void Sitemap(const char* address) override;
    void Error(const CRepLocation& location, const char* message) override;

    // Gives the site one pattern per rule, in path order.
    void BlockLinks(const RuleMap& rules);

    int GetRulesOrigin() const { return m_rulesOrigin; }
    const RuleMap& GetCollectedRules() const { return m_rules; }
    // The address of the last Sitemap line, empty when there was none.
    const std::string& GetSitemapUrl() const { return m_sitemapUrl; }

private:
    // Adds the rules of a group to the collected ones; paths already
    // collected keep their verdict.
    void MergeGroup();

    CRepScanner m_scanner;
    CRobotsSite* m_site;
    int m_rulesOrigin = kNoRules;
    RuleMap m_rules;
    int m_groupKind = kNoGroup;
    RuleMap m_groupRules;
    std::string m_sitemapUrl;
};
