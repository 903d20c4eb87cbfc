/*
 * Checks how robots.txt text is cut into tokens. Scan runs a scanner until it returns code 0 and
 * keeps the name, text and first line of every token; Names joins them into one string, which the
 * table of cases compares. The other tests use Scan or the scanner itself to check what those
 * strings hide: blanks kept in token texts, line numbers, repeated calls at the end, input longer
 * than the buffers, and a failing stream.
 */
#include "RobotsTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace robots_test;

namespace
{

// Holds a copy of the text, so tokens stay usable after the scanner that produced them is gone.
struct ScannedToken
{
    std::string name;
    std::string text;
    long line;
};

// Every token of the text up to the end, the end excluded.
std::vector<ScannedToken> Scan(const std::string& text)
{
    // Declared before the scanner, so it is destroyed after it and the scanner has its stream for
    // its whole life.
    std::istringstream input(text);
    CRepScanner scanner(input);
    std::vector<ScannedToken> tokens;
    for (;;)
    {
        const char* value = nullptr;
        CRepLocation location;
        const int code = scanner.yylex(&value, &location);
        // Tested before value is used: value starts as null, and building a std::string from null
        // is undefined.
        if (code == 0)
            break;
        tokens.push_back({TokenName(code), value, location.begin.line});
    }
    return tokens;
}

// The tokens as "NAME" or "NAME[text]" for valued kinds, joined by spaces.
std::string Names(const std::string& text)
{
    std::string out;
    for (const ScannedToken& t : Scan(text))
    {
        if (!out.empty())
            out += ' ';
        out += t.name;
        // Field, agent and star tokens show their name alone, so the blanks and letter case in
        // their matched text do not disturb the table.
        if (t.name == "VALUE")
            out += "[" + t.text + "]";
    }
    return out;
}

struct ScanCase
{
    const char* what;
    // A std::string, unlike the other two members, because one case contains zero bytes.
    std::string text;
    const char* tokens;
};

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.what;
}

class RobotsScannerCases : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(RobotsScannerCases, GivesTheTokens)
{
    EXPECT_EQ(Names(GetParam().text), GetParam().tokens) << GetParam().what;
}

// The zero-byte case passes its length, 10 + 2 + 10 = 22, because the string would otherwise stop
// at the first zero. In "Disallow:\n/a" the second line is a word without a colon, so it is
// skipped and does not become the value of the line before. A star or one of our names counts as
// such when it is the whole value: "*bot" and "QUORVANE/2.0" come back as VALUE. "<" ends the
// input at the start of a line but not inside a value.
INSTANTIATE_TEST_SUITE_P(
    Lines, RobotsScannerCases,
    ::testing::Values(
        ScanCase{"field names ignore case", "USER-AGENT: *\nuser-agent: *\n",
                 "USERAGENT STAR USERAGENT STAR"},
        ScanCase{"our agent names ignore case", "User-agent: quorvane\nUser-agent: Tallisk\n",
                 "USERAGENT OURAGENT USERAGENT OURAGENT"},
        ScanCase{"our name with a version is another agent", "User-agent: QUORVANE/2.0\n",
                 "USERAGENT VALUE[QUORVANE/2.0]"},
        ScanCase{"a star with more after it is a value", "User-agent: *bot\n", "USERAGENT VALUE[*bot]"},
        ScanCase{"a comment ends the value", "Disallow: /a # note\n", "DISALLOW VALUE[/a]"},
        ScanCase{"a comment right after the value", "Disallow: /a#note\n", "DISALLOW VALUE[/a]"},
        ScanCase{"a field with only a comment has no value", "Disallow: # note\n", "DISALLOW"},
        ScanCase{"a blank ends the value and the rest is ignored", "Disallow: /a b\n", "DISALLOW VALUE[/a]"},
        ScanCase{"a value never crosses a line end", "Disallow:\n/a\n", "DISALLOW"},
        ScanCase{"other fields", "Crawl-delay: 10\n", "FIELD VALUE[10]"},
        ScanCase{"all four field names", "allow: /a\ndisallow: /b\nsitemap: http://x/s.xml\n",
                 "ALLOW VALUE[/a] DISALLOW VALUE[/b] SITEMAP VALUE[http://x/s.xml]"},
        ScanCase{"a blank before the colon is no field", "User-agent : *\n", ""},
        ScanCase{"a word with no colon is skipped whole", "Disallow /a\nallow: /b\n", "ALLOW VALUE[/b]"},
        ScanCase{"tabs are blanks", "Disallow:\t\t/a\t#x\n", "DISALLOW VALUE[/a]"},
        ScanCase{"carriage returns end lines", "User-agent: *\rDisallow: /a\rAllow: /b",
                 "USERAGENT STAR DISALLOW VALUE[/a] ALLOW VALUE[/b]"},
        ScanCase{"carriage return and line feed", "User-agent: *\r\nDisallow:\r\nAllow: /b\r\n",
                 "USERAGENT STAR DISALLOW ALLOW VALUE[/b]"},
        ScanCase{"a last line without a line end keeps its value", "Disallow: /last",
                 "DISALLOW VALUE[/last]"},
        ScanCase{"a byte-order mark is skipped", "\xEF\xBB\xBFUser-agent: *\n", "USERAGENT STAR"},
        ScanCase{"comment lines", "# a comment\n  # another\nAllow: /x\n", "ALLOW VALUE[/x]"},
        ScanCase{"a doctype ends the input", "<!DOCTYPE html>\nUser-agent: *\n", ""},
        ScanCase{"a tag after fields ends the input", "User-agent: *\nDisallow: /a\n<html>\nAllow: /b\n",
                 "USERAGENT STAR DISALLOW VALUE[/a]"},
        ScanCase{"a \"<\" inside a value is part of it", "Disallow: /<a>\n", "DISALLOW VALUE[/<a>]"},
        ScanCase{"zero bytes are skipped", std::string("Allow: /a\n\0\0Allow: /b\n", 22),
                 "ALLOW VALUE[/a] ALLOW VALUE[/b]"},
        ScanCase{"bytes above 127 stay in values", "Disallow: /\xC3\xA4\n", "DISALLOW VALUE[/\xC3\xA4]"},
        ScanCase{"empty input", "", ""}));

// A field token spans the name, the colon and the blanks after it, and an agent token spans its
// trailing blanks but not the line end. Code that compares these texts has to allow for that.
TEST(RobotsScanner, TokenTextsKeepTheirBlanks)
{
    const std::vector<ScannedToken> tokens = Scan("User-agent: \t* \nUser-Agent:Quorvane  \n");
    // ASSERT, because the indexing below would run past the vector if tokens were missing.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].text, "User-agent: \t");
    EXPECT_EQ(tokens[1].text, "* ");
    EXPECT_EQ(tokens[2].text, "User-Agent:");
    EXPECT_EQ(tokens[3].text, "Quorvane  ");
}

TEST(RobotsScanner, LocationsHoldTheLineWhereATokenBegins)
{
    const std::vector<ScannedToken> tokens = Scan("# one\n\nUser-agent: *\r\n\n  Disallow: /a\n");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].line, 3);
    EXPECT_EQ(tokens[1].line, 3);
    EXPECT_EQ(tokens[2].line, 5);
    EXPECT_EQ(tokens[3].line, 5);
}

TEST(RobotsScanner, EndOfInputStaysTheEnd)
{
    std::istringstream input("Allow: /a\n<p>\nAllow: /b\n");
    CRepScanner scanner(input);
    const char* value = nullptr;
    CRepLocation location;
    EXPECT_EQ(scanner.yylex(&value, &location), token::ALLOW);
    EXPECT_EQ(scanner.yylex(&value, &location), token::VALUE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scanner.yylex(&value, &location), 0);
}

// Values longer than the first buffer, and longer than one read, come back
// whole: the buffer grows.
TEST(RobotsScanner, LongValuesComeBackWhole)
{
    // One byte below, at and above 16384, where an off-by-one in growing the buffer would show,
    // and one length far beyond.
    for (const size_t length : {16383u, 16384u, 16385u, 100000u})
    {
        // The slash counts towards the length, hence length - 1 letters.
        const std::string path = "/" + std::string(length - 1, 'p');
        const std::vector<ScannedToken> tokens = Scan("Disallow: " + path + "\nAllow: /x\n");
        ASSERT_EQ(tokens.size(), 4u) << length;
        EXPECT_EQ(tokens[1].text, path) << length;
        // The rule after the long value shows that scanning goes on at the right byte once the
        // buffer has grown.
        EXPECT_EQ(tokens[3].text, "/x");
    }
}

// Words, blank runs and comments longer than one match of the scanner are
// read in pieces with the tokens they gave whole: a word stays one word to
// its end, so a field name inside it starts no field.
TEST(RobotsScanner, LongRunsGiveTheSameTokens)
{
    // With "user-agent:" appended, the 100 letters and the name form one word, so the result is
    // FIELD. USERAGENT would mean that a new word was started in the middle.
    const std::string word(100, 'w');
    const struct
    {
        std::string text;
        const char* tokens;
    } cases[] = {
        {word + "user-agent: x\nDisallow: /a\n", "FIELD VALUE[x] DISALLOW VALUE[/a]"},
        {word + "\nAllow: /b\n", "ALLOW VALUE[/b]"},
        {"# " + std::string(100000, 'c') + "\nAllow: /c\n", "ALLOW VALUE[/c]"},
        {"Disallow: /d # " + std::string(100000, 'c') + "\nAllow: /e\n",
         "DISALLOW VALUE[/d] ALLOW VALUE[/e]"},
        {std::string(100000, ' ') + "\n\t" + std::string(100000, '\t') + "Allow: /f\n", "ALLOW VALUE[/f]"},
    };
    // The message is cut to 120 bytes, since some of these texts are 100000 bytes long.
    for (const auto& row : cases)
        EXPECT_EQ(Names(row.text), row.tokens) << row.text.substr(0, 120);

    // Lines and positions still count every byte.
    const std::vector<ScannedToken> tokens = Scan(word + "\n" + word + "\nAllow: /g\n");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].line, 3);
}

// A stream that fails while being read.
class FailingBuffer : public std::streambuf
{
protected:
    // The read functions of std::istream catch what their buffer throws and set the bad state, so
    // the test below expects the scanner's own message and not this std::runtime_error.
    int_type underflow() override { throw std::runtime_error("disk gone"); }
};

TEST(RobotsScanner, ReadErrorIsThrownAsMessage)
{
    FailingBuffer buffer;
    std::istream input(&buffer);
    CRepScanner scanner(input);
    const char* value = nullptr;
    CRepLocation location;
    try
    {
        scanner.yylex(&value, &location);
        FAIL() << "no error";
    }
    catch (const char* message)
    {
        // Compares the characters; the thrown pointer itself would differ from the literal here.
        EXPECT_STREQ(message, "input in flex scanner failed");
    }
}

} // namespace
