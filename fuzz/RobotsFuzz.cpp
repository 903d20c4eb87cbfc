// Feeds arbitrary bytes to the robots.txt reader as a robots.txt file: it
// must neither crash, hang nor leak, and every pattern it gives the site must
// be well formed: an address on the site's server, a path as written, and
// the kind of a block or an allow pattern. The patterns then go through the
// blocked test.
#include "WebAccess/Robots/RobotsCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kServer = "http://example.com";

class Site : public CRobotsSite
{
public:
    utfstring GetServerUrl() const override { return kServer; }
    utfstring GetHomeUrl() const override { return std::string(kServer) + "/"; }
    void AddRobotsBlock(CRobotsPattern pattern) override { patterns.push_back(std::move(pattern)); }

    std::vector<CRobotsPattern> patterns;
};

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "robots.txt reader invariant broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Site site;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    CRepCompiler compiler(&site, input);
    compiler.Parse();

    const std::string server = kServer;
    size_t tested = 0;
    for (const CRobotsPattern& pattern : site.patterns)
    {
        Check(pattern.kind == kRobotsBlockKind || pattern.kind == kRobotsAllowKind, "pattern kind");
        // A value that starts with a zero byte reads as an empty text: an
        // empty Allow is kept (and never outweighs a block), an empty
        // Disallow is not.
        Check(!pattern.path.empty() || pattern.kind == kRobotsAllowKind, "empty block path");
        Check(pattern.address.compare(0, server.size(), server) == 0, "pattern off the server");
        Check(compiler.GetCollectedRules().count(pattern.path) == 1, "pattern of no collected rule");
        // The address of the path itself, without its wildcards and anchor,
        // for the first few patterns (every test walks all the patterns).
        if (pattern.path.size() < 1024 && ++tested <= 32)
        {
            std::string address = server;
            for (const char c : pattern.path)
                if (c != '*' && c != '$')
                    address.push_back(c);
            (void)IsBlockedByRobots(site.patterns, address);
        }
    }
    Check(site.patterns.size() ==
              (compiler.GetRulesOrigin() == CRepCompiler::kNoRules ? 0 : compiler.GetCollectedRules().size()),
          "one pattern per collected rule");
    return 0;
}
