#include "Foundation/Text/Escaping.h"

#include <gtest/gtest.h>

TEST(HtmlEscapeUrl, Cases)
{
    struct Case
    {
        const char* address;
        int linkKind;
        const char* expected;
    };
    const Case cases[] = {
        {"HTTP://Example.COM/a b?x=1&y=\"2\"", 0, "http://example.com/a%20b?x=1&amp;y=%222%22"},
        {"page.htm?a=1&b=<2>", 0, "page.htm?a=1&amp;b=&lt;2&gt;"}, // no scheme: the text itself
        {"/home/user/my file.htm", kLinkKindLocalFile, "file:///home/user/my%20file.htm"},
        {"/relative/path", 0, "/relative/path"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlEscapeUrl(c.address, c.linkKind), c.expected) << c.address;
}
