// Serialisation forms, the host with its port, the origin, trustworthiness and
// the local paths of file URLs.
#include "WebAccess/Url/UrlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(UrlSerialize, EmptyFirstSegmentWithoutHostKeepsItsPath)
{
    const CUrlParser url("sc:/.//p", nullptr);
    ASSERT_TRUE(url.IsValid());
    EXPECT_FALSE(url.HasHost());
    EXPECT_EQ(url.m_path, (std::vector<utfstring>{"", "p"}));
    EXPECT_EQ(url.m_pathText, "//p");
    EXPECT_EQ(url.m_href, "sc:/.//p");
    const CUrlParser again(url.m_href.c_str(), nullptr);
    EXPECT_EQ(again.m_path, url.m_path) << "the href reads back to the same path";
    EXPECT_EQ(url.Serialize(CUrlParser::kSerializeDecoded), "/.//p");
}

TEST(UrlSerialize, FlagCombinations)
{
    const CUrlParser url("http://user:pw@a.com:8080/p%20q?x=%41#frag", nullptr);
    struct Case
    {
        unsigned flags;
        const char* text;
    };
    for (const Case& c :
         {Case{7, "http://user:pw@a.com:8080/p%20q?x=%41#frag"},
          Case{3, "http://user:pw@a.com:8080/p%20q?x=%41"}, Case{1, "http://a.com:8080/p%20q?x=%41"},
          Case{2, "/p%20q?x=%41"}, Case{4, "/p%20q?x=%41#frag"}, Case{16, "/p q?x=A"},
          Case{17, "http://a.com:8080/p q?x=A"}, Case{0, "/p%20q?x=%41"},
          Case{0x100 | 1, "http://a.com:8080/p%20q?x=%41"}})
        EXPECT_EQ(url.Serialize(c.flags), c.text) << "flags " << c.flags;

    const CUrlParser passwordOnly("http://:pw@a/", nullptr);
    EXPECT_EQ(passwordOnly.Serialize(7), "http://:pw@a/");
    const CUrlParser opaque("mailto:me@example.com?subject=hi%20there", nullptr);
    EXPECT_EQ(opaque.Serialize(17), "mailto:me@example.com?subject=hi there");
}

TEST(UrlSerialize, GetPathname)
{
    EXPECT_EQ(CUrlParser("http://a", nullptr).GetPathname(), "/");
    EXPECT_EQ(CUrlParser("http://a/b/c/", nullptr).GetPathname(), "/b/c/");
    EXPECT_EQ(CUrlParser("sc://a", nullptr).GetPathname(), "");
    EXPECT_EQ(CUrlParser("sc:x y", nullptr).GetPathname(), "x y");
    // After a failure the path text stays empty; the segments may still be read.
    CUrlParser empty;
    EXPECT_EQ(empty.GetPathname(), "");
}

TEST(UrlSerialize, GetHost)
{
    struct Case
    {
        const char* url;
        const char* host;
    };
    for (const Case& c : {Case{"http://a.com:8080/", "a.com:8080"}, Case{"http://a.com:80/", "a.com"},
                          Case{"https://[::1]:444/", "[::1]:444"}, Case{"file:///x", ""}, Case{"sc:x", ""},
                          Case{"ldap://h:389/", "h:389"}})
        EXPECT_EQ(CUrlParser(c.url, nullptr).GetHost(), c.host) << c.url;

    const CUrlParser url("http://a:81/", nullptr);
    const utfstring& first = url.GetHost();
    EXPECT_EQ(&first, &url.GetHost()) << "the cached text is returned";
}

TEST(UrlSerialize, Origin)
{
    struct Case
    {
        const char* url;
        const char* origin;
    };
    for (const Case& c :
         {Case{"http://a.com:8080/x", "http://a.com:8080"}, Case{"http://a.com:80/x", "http://a.com"},
          Case{"HTTPS://[::1]/", "https://[::1]"}, Case{"ftp://u:p@h/", "ftp://h"},
          Case{"ws://h:81/", "ws://h:81"}, Case{"wss://h/", "wss://h"}, Case{"ldap://h:389/", "null"},
          Case{"file:///x", "null"}, Case{"sc://h/", "null"}, Case{"data:,x", "null"},
          Case{"blob:https://a.com:8443/uuid", "https://a.com:8443"}, Case{"blob:data:text/plain,x", "null"},
          Case{"blob:ftp://a/", "null"}, Case{"blob:file:///x", "null"}, Case{"blob:", "null"},
          Case{"http://a:99999/", "null"}, Case{"nonsense", "null"}})
        EXPECT_EQ(CUrlParser(c.url, nullptr).GetOrigin(), c.origin) << c.url;
}

TEST(UrlSerialize, PotentiallyTrustworthy)
{
    struct Case
    {
        const char* url;
        int result;
    };
    for (const Case& c :
         {Case{"https://a/", 1}, Case{"wss://a/", 1}, Case{"http://localhost/", 2},
          Case{"http://127.0.0.1:8080/", 2}, Case{"http://[::1]/", 2}, Case{"http://127.0.0.2/", 0},
          Case{"http://a.localhost/", 0}, Case{"file:///x", 2}, Case{"data:,x", 1}, Case{"about:blank", 1},
          Case{"about:srcdoc", 1}, Case{"about:config", 0}, Case{"ftp://127.0.0.1/", 2}, Case{"ftp://a/", 0},
          Case{"http://a/", 0}, Case{"sc://localhost/", 0}, Case{"https://a:99999/", 0}, Case{"nonsense", 0}})
        EXPECT_EQ(CUrlParser(c.url, nullptr).IsPotentiallyTrustworthy(), c.result) << c.url;
}

TEST(UrlSerialize, FileUrlToPath)
{
    struct Case
    {
        const char* url;
        const char* path;
    };
    for (const Case& c :
         {Case{"file:///tmp/a%20b/c.html", "/tmp/a b/c.html"}, Case{"file:///tmp/x?q#f", "/tmp/x"},
          Case{"file://host/share/x", "/share/x"}, Case{"file:///C:/dir/", "/C:/dir/"},
          Case{"file:///tmp/%C3%A9", "/tmp/\xC3\xA9"}, Case{"http://a/tmp/x", ""}, Case{"not a url", ""},
          // A path that decodes to a zero byte would be cut short in every file call.
          Case{"file:///etc/passwd%00.html", ""}})
        EXPECT_EQ(FileUrlToPath(c.url), c.path) << c.url;
}

TEST(UrlSerialize, LocalPathRoundTrip)
{
    for (const char* path : {"/tmp/plain.html", "/tmp/with space/\xC3\xA9t\xC3\xA9.html", "/tmp/a%b/c"})
    {
        const CUrlParser url = CUrlParser::FromPath(path);
        ASSERT_TRUE(url.IsValid()) << path;
        EXPECT_EQ(FileUrlToPath(url.m_href.c_str()), path);
    }
}

} // namespace
