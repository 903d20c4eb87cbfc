/*
 * Checks that CRememberedProxies asks its inner resolver once for an origin and repeats that
 * answer until its lifetime has passed. A counting resolver and a hand-moved clock make both
 * visible without waiting.
 */
#include "WebAccess/Http/RememberedProxies.h"

#include <gtest/gtest.h>

namespace
{

// Answers with the proxy it is set to, counting the questions.
class CountingProxies : public CProxyResolver
{
public:
    // The resolver is handed over to CRememberedProxies, so it works through pointers to the
    // test's variables. The test can then read the count and change the answer later; both
    // variables must outlive the resolver.
    explicit CountingProxies(int* asked, const utfstring* answer) : m_asked(asked), m_answer(answer) {}
    std::vector<utfstring> GetProxies(const utfstring&) override
    {
        ++*m_asked;
        return {*m_answer};
    }

private:
    int* m_asked;
    const utfstring* m_answer;
};

} // namespace

TEST(RememberedProxies, AnOriginIsAskedOnceWithinTheLifetimeAndAgainAfterIt)
{
    int asked = 0;
    utfstring answer = "direct://";
    auto now = std::chrono::steady_clock::time_point{};
    CRememberedProxies proxies(std::make_unique<CountingProxies>(&asked, &answer), std::chrono::seconds(5),
                               [&now] { return now; });

    EXPECT_EQ(proxies.GetProxies("http://site.example/a.html"), std::vector<utfstring>{"direct://"});
    answer = "http://proxy.example:3128";
    // Path, query and fragment differ but the origin does not, so the old answer is returned
    // although the setting has changed.
    EXPECT_EQ(proxies.GetProxies("http://site.example/b/c.html?x#y"), std::vector<utfstring>{"direct://"});
    EXPECT_EQ(asked, 1);

    // Another port, scheme or host is another origin.
    EXPECT_EQ(proxies.GetProxies("http://site.example:8080/a.html").front(), "http://proxy.example:3128");
    EXPECT_EQ(proxies.GetProxies("https://site.example/a.html").front(), "http://proxy.example:3128");
    EXPECT_EQ(asked, 3);

    // Once the lifetime has passed, a changed setting is seen.
    now += std::chrono::seconds(5);
    // The clock stands exactly five seconds after the first question, so an answer as old as the
    // lifetime already counts as expired.
    EXPECT_EQ(proxies.GetProxies("http://site.example/a.html").front(), "http://proxy.example:3128");
    EXPECT_EQ(asked, 4);
}

TEST(RememberedProxies, TheOriginIsTheAddressUpToItsPath)
{
    // The origin ends at the first '/', '?' or '#' after "://", and user name and port stay part
    // of it. An address without "://" is its own origin.
    const std::pair<const char*, const char*> cases[] = {
        {"http://site.example/a/b.html", "http://site.example"},
        {"http://user@site.example:81?q", "http://user@site.example:81"},
        {"https://site.example#top", "https://site.example"},
        {"http://site.example", "http://site.example"},
        {"mailto:someone@site.example", "mailto:someone@site.example"},
    };
    for (const auto& [address, origin] : cases)
        EXPECT_EQ(CRememberedProxies::OriginOf(address), origin) << address;
}
