/*
 * Checks the pattern index against a plain longest-match function, which serves as the reference:
 * both are given the same patterns and link and must agree on whether it is blocked. The first
 * test runs lists of block and allow patterns over a fixed table of addresses, so it states no
 * expected answers of its own. The second sets alias texts by hand and does state the answers,
 * because there the weights decide the outcome.
 */
#include "Crawl/PatternIndex.h"
#include "Crawl/Link.h"
#include "Crawl/UrlFilters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A link with the address texts given, not resolved.
std::unique_ptr<CLink> Raw(const std::string& url, const std::string& raw)
{
    // The fields are set directly, so the address can be empty or malformed and need not agree
    // with the raw text.
    auto link = std::make_unique<CLink>();
    CLink::SetPooled(link->m_url, url);
    CLink::SetPooled(link->m_rawUrl, raw);
    link->m_type = CLink::typeLink;
    link->m_scheme = CLink::schemeHttp;
    return link;
}

const char* const kAddresses[] = {
    "",
    "z",
    ".zip",
    "http://a.com/file.zip",
    "http://a.com/a.zip/b.zip",
    "http://a.com/file.zip?x=1",
    "http://a.com/x.tar.gz",
    "http://a.com/private/x.html",
    "http://a.com/pub/x.html",
    "http://a.com/p.html",
    "http://a.com/p.html#top",
    "http://a.com/x/report.pdf",
    "http://a.com/abc",
    "https://www.facebook.com/login.php?skip_api_login=1",
    "https://fonts.googleapis.com/css",
};

// Each list gives every address, with and without a fragment in its raw
// address, the answer of the longest-match rule over the list.
TEST(PatternIndex, AnswersAsTheLongestMatchRule)
{
    const int block = CLink::typeBlock;
    const int allow = CLink::typeAllow;
    std::vector<std::vector<std::pair<std::string, int>>> lists = {
        {},
        {{"*.zip", block}},
        {{"*.zip", block}, {"*file.zip", allow}},
        {{"*.zip", allow}, {"http://a.com/*", block}},
        {{"http://a.com/*", block}, {"http://a.com/pub/*", allow}},
        {{"*#top", block}, {"*.html", allow}},
        {{"*#top", block}, {"http://a.com/p.html#top", allow}},
        {{"*", block}, {"***", allow}, {"", block}, {"*/x/*.pdf", block}},
        {{"http://a.com/x*", block}, {"http://a.com/x*", allow}},
    };
    std::vector<std::pair<std::string, int>> builtIn;
    for (const char* text : BuiltInBlockPatterns())
        builtIn.emplace_back(text, block);
    // The push copies the list, so the allow pattern added next appears only in the second copy.
    lists.push_back(builtIn);
    builtIn.emplace_back("http://a.com/*", allow);
    lists.push_back(builtIn);

    for (size_t n = 0; n < lists.size(); ++n)
    {
        COwningVector<CLink> patterns;
        for (const auto& [text, type] : lists[n])
            patterns.push_back(MakePatternLink(text, type));
        const CPatternIndex index(patterns);
        // Empty and repeated patterns count too.
        EXPECT_EQ(index.GetSourceCount(), patterns.size());
        for (const char* address : kAddresses)
            for (const std::string raw : {std::string("p.html"), std::string("p.html#top")})
            {
                const auto link = Raw(address, raw);
                EXPECT_EQ(index.IsBlocked(*link), IsBlockedByLongestMatch(patterns, *link))
                    << "list " << n << ": " << address << " (" << raw << ")";
            }
    }
}

TEST(PatternIndex, WeighsAliasLengths)
{
    COwningVector<CLink> patterns;
    // The list owns the pattern; the pointer is kept to set its alias.
    CLink* block = patterns.push_back(MakePatternLink("*bc", CLink::typeBlock));
    CLink::SetPooled(block->m_aliasUrl, "/abc");
    CLink* allow = patterns.push_back(MakePatternLink("http://a.com/*", CLink::typeAllow));
    CLink::SetPooled(allow->m_aliasUrl, "/");
    const auto link = Raw("http://a.com/abc", "abc");
    // By pattern text the allow would win, 14 characters to 3; by alias the block wins, 4 to 1.
    EXPECT_TRUE(IsBlockedByLongestMatch(patterns, *link));
    EXPECT_TRUE(CPatternIndex(patterns).IsBlocked(*link));
    // Now the allow's alias has 5 characters against 4, so a fresh index lets the link through.
    CLink::SetPooled(allow->m_aliasUrl, "/abcd");
    EXPECT_FALSE(CPatternIndex(patterns).IsBlocked(*link));
}

} // namespace
