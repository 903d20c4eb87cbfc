#pragma once
// The Links pane: robots.txt, related domains, the extra domains that count
// as part of the site ("Subsite URL List") and the crawl depth.
#include "Platform/StringTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CPrefs;

struct LinksPaneModel
{
    // The "CrawlDepth" that means no limit.
    static constexpr int64_t kUnlimitedCrawlDepth = 2147483646;
    // What the depth field shows while the depth is unlimited.
    static constexpr int64_t kUnlimitedFieldDepth = 3;

    bool robotsTxt = true;
    bool linksRelatedDomains = false;
    std::vector<utfstring> additionalDomains;
    bool crawlDepthUnlimited = true;
    int64_t crawlDepth = kUnlimitedFieldDepth;
    // The stored depth the pane was filled from: a depth beyond the field's
    // range shows as unlimited and is stored again unchanged while it does.
    int64_t loadedCrawlDepth = kUnlimitedCrawlDepth;

    bool IsCrawlDepthFieldEnabled() const { return !crawlDepthUnlimited; }

    void Load(const CPrefs& prefs);
    void Save(CPrefs& prefs) const;
    // Why the first extra domain cannot be taken, or empty when all can.
    std::string Validate() const;
    // Why this text is no domain name, or empty.
    static std::string CheckDomain(const utfstring& domain);

    bool operator==(const LinksPaneModel&) const = default;
};
