// The encoding OpenSP reads a page in, by the page's charset: the same
// answer however the charsets asked about follow each other (each thread
// keeps its last answer).
#include "Checking/ParserEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(ParserEncoding, EachCharsetGetsItsOwnAnswerInAnyOrder)
{
    struct Case
    {
        const char* charset;
        CParserEncoding expected;
    };
    const std::vector<Case> cases = {
        {"utf-8", {"UTF-8", ""}},
        {"UTF-8", {"UTF-8", ""}},
        {"windows-1252", {"ISO-8859-1", ""}},
        {"us-ascii", {"ISO-8859-1", ""}},
        {"", {}},
        {"no-such-charset", {}},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.charset);
            EXPECT_EQ(GetParserEncoding(c.charset), c.expected);
            EXPECT_EQ(GetParserEncoding(c.charset), c.expected);
        }
    // Backwards too, each after another.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
    {
        SCOPED_TRACE(it->charset);
        EXPECT_EQ(GetParserEncoding(it->charset), it->expected);
    }
}

} // namespace
