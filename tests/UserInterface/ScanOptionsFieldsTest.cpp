// The scan-options window's number fields, token lists and pattern checks,
// apart from any window.
#include "ScanOptions/BlocksPaneModel.h"
#include "ScanOptions/LinksPaneModel.h"
#include "ScanOptions/ScanOptionsFieldLimits.h"
#include "ScanOptions/ScanOptionsModel.h"
#include "ScanOptions/TokenList.h"
#include "Settings/Prefs.h"

#include <gtest/gtest.h>

#include <limits>

using Field = ScanOptionsFieldLimits::Field;

TEST(ScanOptionsFields, NumbersAreHeldToTheirFieldsRanges)
{
    struct Case
    {
        Field field;
        int64_t typed;
        int64_t held;
    };
    // A number outside the range moves to the nearer end: 2500 pages become 2000 and 0 becomes 1.
    // External links may be 0, where the other minimums are at least 1. The thumb sizes have
    // higher minimums, 45 wide and 33 high.
    const Case cases[] = {
        {Field::MaxPagesShown, 2500, 2000}, {Field::MaxPagesShown, 0, 1},
        {Field::MaxPagesShown, 20, 20},     {Field::MaxLineNumsShown, 501, 500},
        {Field::MaxLineNumsShown, -4, 1},   {Field::CrawlDepth, 13, 12},
        {Field::CrawlDepth, 12, 12},        {Field::CrawlDepth, 0, 1},
        {Field::MaximumPageWeight, 0, 1},   {Field::MaximumPageWeight, 10000, 9999},
        {Field::ExternalLinks, -1, 0},      {Field::ExternalLinks, 2001, 2000},
        {Field::ThumbWidth, 20, 45},        {Field::ThumbWidth, 44, 45},
        {Field::ThumbWidth, 301, 300},      {Field::ThumbHeight, 500, 220},
        {Field::ThumbHeight, 32, 33},       {Field::ThumbHeight, 100, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanOptionsFieldLimits::Hold(c.field, c.typed), c.held)
            << static_cast<int>(c.field) << " " << c.typed;
    EXPECT_TRUE(ScanOptionsFieldLimits::IsHeldWhileTyping(Field::CrawlDepth));
    // Typing 120 passes through 1 and 12, and holding either at once would turn it into 45 before
    // the number was complete.
    EXPECT_FALSE(ScanOptionsFieldLimits::IsHeldWhileTyping(Field::ThumbWidth));
}

TEST(ScanOptionsFields, TypedTextReadsAsANumberFieldReadsIt)
{
    struct Case
    {
        const char* text;
        int64_t value;
    };
    // Leading spaces are skipped, one sign is accepted, and reading stops at the first character
    // that is not a digit, so "1e3" gives 1 and "12.9" gives 12. Without a digit in that place the
    // value is 0, as for "--1". A number too large for int64_t stays at the maximum and does not
    // wrap.
    const Case cases[] = {{"42", 42},   {"  7 pages", 7},
                          {"-3", -3},   {"+5", 5},
                          {"abc", 0},   {"", 0},
                          {"1e3", 1},   {"--1", 0},
                          {"12.9", 12}, {"99999999999999999999999", std::numeric_limits<int64_t>::max()}};
    for (const Case& c : cases)
        EXPECT_EQ(ScanOptionsFieldLimits::IntegerValue(c.text), c.value) << c.text;
    // Whatever is typed, a held field ends inside its range.
    EXPECT_EQ(ScanOptionsFieldLimits::Hold(Field::MaxPagesShown, ScanOptionsFieldLimits::IntegerValue("abc")),
              1);
}

TEST(ScanOptionsFields, TokensEndAtWhiteSpaceOrOnlyAtLineBreaks)
{
    using Break = TokenList::Break;
    // A run of separators counts as one, so blank lines and the "\r\n" ending leave no empty
    // tokens.
    EXPECT_EQ(TokenList::Split(" a\tb \n\n c\r\n", Break::WhiteSpace),
              (std::vector<utfstring>{"a", "b", "c"}));
    // In this mode spaces are trimmed from the ends of a phrase, but the two spaces inside "spaced
    // phrase" are kept.
    EXPECT_EQ(TokenList::Split("two words\n  spaced  phrase \n\n", Break::NewLine),
              (std::vector<utfstring>{"two words", "spaced  phrase"}));
    EXPECT_TRUE(TokenList::Split("  \n \t", Break::WhiteSpace).empty());
    EXPECT_EQ(TokenList::Join({"a", "b"}), "a\nb");
    // Joined text must be split at line breaks to come back unchanged; splitting at white space
    // would turn "x y" into two tokens.
    EXPECT_EQ(TokenList::Split(TokenList::Join({"x y", "z"}), Break::NewLine),
              (std::vector<utfstring>{"x y", "z"}));
}

TEST(ScanOptionsFields, ListsKeepEachTextOnceAtItsLastPlaceAndSkipDamagedEntries)
{
    // The settings object is global and shared with other tests, so the list is copied here and
    // put back below. The checks between are EXPECTs, which do not leave the test early and skip
    // the restoring.
    const auto saved = g_thePrefs.m_blockedURLs.m_value;
    // The second "a" replaces the first, so the list ends as b, a and not a, b.
    TokenList::Store({"a", "b", "a"}, g_thePrefs, &CPrefs::m_blockedURLs, &CPrefs::AddBlockedUrl);
    EXPECT_EQ(g_thePrefs.m_blockedURLs.m_value, (std::vector<utfstring>{"b", "a"}));
    // Written straight into the value, without Store, to plant an entry that is not valid UTF-8.
    // The bytes 0xff and 0xfe never occur in UTF-8, while 0xc3 0xa9 is a valid two-byte character
    // and must survive.
    g_thePrefs.m_blockedURLs.m_value = {"good", "bad\xff\xfe", "caf\xc3\xa9"};
    EXPECT_EQ(TokenList::FromList(g_thePrefs.m_blockedURLs), (std::vector<utfstring>{"good", "caf\xc3\xa9"}));
    g_thePrefs.m_blockedURLs.m_value = saved;

    EXPECT_EQ(TokenList::Quoted("short"), "\u201cshort\u201d");
    // A long text is cut before a character, never inside it.
    const std::string longText = std::string(59, 'x') + "\u00e9" + "tail";
    // The accented character takes bytes 60 and 61, so a cut after 60 bytes would split it. The
    // text therefore ends after the 59 plain letters.
    EXPECT_EQ(TokenList::Quoted(longText), "\u201c" + std::string(59, 'x') + "\u2026\u201d");
}

TEST(ScanOptionsFields, BadBlockedPatternsAndDomainsAreRejectedWithAReason)
{
    struct Case
    {
        bool domain;
        std::string text;
        const char* reason; // null: accepted
    };
    // The long pattern is one character over the limit. In the domains, 64 letters exceed the 63
    // that DNS allows in one label, a single label such as localhost passes, and an empty label is
    // refused at the start, middle or end.
    const Case cases[] = {
        {false, "*/private/*", nullptr},
        {false, "*.pdf", nullptr},
        {false, "https://example.com/a?b=c", nullptr},
        {false, "*", "matches every address"},
        {false, "***", "matches every address"},
        {false, "a\x01z", "control character"},
        {false, std::string(BlocksPaneModel::kLongestPattern + 1, 'a'), "longer than 2048"},
        {true, "www.example.com", nullptr},
        {true, "Shop-1.example.co.uk", nullptr},
        {true, "localhost", nullptr},
        {true, "https://example.com/", "give the host alone"},
        {true, "example.com:8080", "give the host alone"},
        {true, "a..b", "use letters, digits"},
        {true, ".example.com", "use letters, digits"},
        {true, "example.com.", "use letters, digits"},
        {true, "exa mple", "use letters, digits"},
        {true, std::string(64, 'a') + ".com", "use letters, digits"},
        {true, "caf\xc3\xa9.fr", "use letters, digits"},
    };
    for (const Case& c : cases)
    {
        // Both checks return an empty string for accepted text and the reason otherwise.
        const std::string problem =
            c.domain ? LinksPaneModel::CheckDomain(c.text) : BlocksPaneModel::CheckPattern(c.text);
        if (!c.reason)
            EXPECT_EQ(problem, "") << c.text;
        else
        {
            // Looks for a part of the message, so the wording around it may change without
            // breaking the test.
            EXPECT_NE(problem.find(c.reason), std::string::npos) << c.text << ": " << problem;
            EXPECT_NE(problem.find("\u201c"), std::string::npos) << "names the text: " << problem;
        }
    }
    // The whole window names the tab of the first problem.
    ScanOptionsModel model;
    EXPECT_EQ(model.Validate().message, "");
    // The first domain is good and the second bad, so the check has to go through the whole list.
    model.links.additionalDomains = {"ok.example.com", "http://bad/"};
    EXPECT_EQ(model.Validate().tab, ScanOptionsModel::kLinksTab);
    // The links problem is still there, yet the blocks tab is now named: problems are reported in
    // the order of the tabs, not in the order they were made.
    model.blocks.blockedLinks = {"*"};
    const ScanOptionsModel::Problem problem = model.Validate();
    EXPECT_EQ(problem.tab, ScanOptionsModel::kBlocksTab);
    EXPECT_NE(problem.message.find("\u201c*\u201d"), std::string::npos);
}

TEST(ScanOptionsFields, TheWindowOpensOnTheRememberedTabOrOnBlocks)
{
    EXPECT_EQ(ScanOptionsModel::TabToOpen(2), ScanOptionsModel::kMapsTab);
    EXPECT_EQ(ScanOptionsModel::TabToOpen(3), ScanOptionsModel::kAdvancedTab);
    // Numbers outside the remembered range, here 4 and -1, fall back to the blocks tab and are not
    // moved to the nearest valid one.
    EXPECT_EQ(ScanOptionsModel::TabToOpen(4), ScanOptionsModel::kBlocksTab);
    EXPECT_EQ(ScanOptionsModel::TabToOpen(-1), ScanOptionsModel::kBlocksTab);
}
