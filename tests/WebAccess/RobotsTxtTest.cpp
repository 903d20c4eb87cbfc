/*
 * Hands CRobotsTxt a status and the path of a cached file, then looks at the patterns the
 * recording site received or at the log. Status 200 is the one for which the file's rules reach
 * the site; of the refused answers tested, 401 and 403 leave a log line. A missing file or an HTML
 * page leaves the site without patterns.
 */
#include "WebAccess/Robots/RobotsTxt.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "RobotsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace robots_test;

namespace
{

class RobotsTxtResponse : public LogFixture
{
protected:
    // Each call overwrites the same file below the fixture's home directory.
    OsString WriteFile(const std::string& text)
    {
        const std::filesystem::path path = m_home.Root() / "robots.txt";
        // Binary mode keeps line ends as given. The temporary stream closes at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return Utf8ToOs(path.string());
    }
};

TEST_F(RobotsTxtResponse, OnlyStatus200IsParsed)
{
    const OsString file = WriteFile("User-agent: *\nDisallow: /private\n");
    // The same file goes with every status, so the status alone explains a difference. Even 204, a
    // success code, adds nothing.
    for (const int status : {200, 204, 301, 401, 403, 404, 500, 503, 900, 902, 904, 1000})
    {
        RecordingSite site("http://example.com");
        CRobotsTxt robots(&site, "http://example.com/robots.txt");
        robots.ProcessResponse(status, file);
        EXPECT_EQ(site.patterns.size(), status == 200 ? 1u : 0u) << status;
    }
}

TEST_F(RobotsTxtResponse, RefusedAnswersAreLogged)
{
    g_theLog.Start(kLogAll);
    const OsString file = WriteFile("User-agent: *\nDisallow: /\n");
    for (const int status : {401, 403, 404, 500})
    {
        RecordingSite site;
        CRobotsTxt(&site, "http://example.com/robots.txt").ProcessResponse(status, file);
    }
    g_theLog.Stop();
    const std::string log = ReadWholeFile(LogPath());
    // The line feed in the searched text pins the status to the end of its log line.
    EXPECT_NE(log.find("CRobotsTxt::Process: robots.txt returned status=401\n"), std::string::npos);
    EXPECT_NE(log.find("CRobotsTxt::Process: robots.txt returned status=403\n"), std::string::npos);
    EXPECT_EQ(log.find("status=404"), std::string::npos);
    EXPECT_EQ(log.find("status=500"), std::string::npos);
}

TEST_F(RobotsTxtResponse, MissingCacheFileIsSkipped)
{
    RecordingSite site;
    CRobotsTxt robots(&site, "http://example.com/robots.txt");
    robots.ProcessResponse(200, Utf8ToOs((m_home.Root() / "no-such-file").string()));
    EXPECT_TRUE(site.patterns.empty());
}

TEST_F(RobotsTxtResponse, HtmlPageWithStatus200LeavesTheSiteUnrestricted)
{
    RecordingSite site;
    CRobotsTxt robots(&site, "http://example.com/robots.txt");
    // The doctype ends the scanner's input at once, so the "User-agent" and "Disallow" further
    // down are not read as rules.
    robots.ProcessResponse(200, WriteFile("<!DOCTYPE html>\n<html><head><title>Not found</title></head>\n"
                                          "<body>User-agent: *<br>Disallow: /</body></html>\n"));
    EXPECT_TRUE(site.patterns.empty());
}

} // namespace
