// Typed text to addresses and web searches, the host and address tests, and
// the files of a local folder.
#include "Text/URLMethods.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace
{

// Checks how typed text turns into an address or a web search, which schemes, hosts, IP addresses
// and ports are accepted, and which files a folder listing returns. The first three tests work on
// literals alone, while the last builds a small folder tree on disk and lists it. Rows of this
// struct drive the first test: the typed text goes through one extraction call, and a null
// expectation means that the call must return nothing.
struct TypedCase
{
    const char* typed;
    const char* expected; // null: no address (searched for)
};

TEST(URLMethodsTest, TypedTextBecomesAnAddressOrNothing)
{
    const TypedCase cases[] = {
        {"  alpha.beta \n", "http://alpha.beta"},
        {"shop.alpha.beta:8080/a", "http://shop.alpha.beta:8080/a"},
        {"localhost", "http://localhost"},
        // The part before the first colon reads as a scheme and stays one.
        {"localhost:8080", "localhost://8080"},
        {"HTTPS://Alpha.beta/X", "https://Alpha.beta/X"},
        {"https:///", nullptr},
        {"https:", nullptr},
        {"/Users/me/site/index.htm", "file:///Users/me/site/index.htm"},
        {"file:///Users/me/site/index.htm", "file:///Users/me/site/index.htm"},
        {"file:/Users/me", "file:///Users/me"},
        {"192.168.0.300", nullptr},
        {"10.0.0.1", "http://10.0.0.1"},
        {"10.0.0", nullptr},
        {"alp_ha.beta", "http://alp_ha.beta"},
        {"-alpha.beta", nullptr},
        {"alpha-.beta", nullptr},
        {"alpha.beta-", nullptr},
        {"alpha..beta", nullptr},
        {"alpha.beta.", nullptr},
        {"intranet", nullptr},
        {"1intranet:8080", "http://1intranet:8080"},
        {"1intranet:99999", nullptr},
        {"alpha.beta:port", nullptr},
        {"?alpha.beta", nullptr},
        {"  ", nullptr},
        {"", nullptr},
        {"big cat", nullptr},
        {"café.example", nullptr},
        {"alpha.beta/%zz", nullptr},
        {"user@alpha.beta/x", "http://user@alpha.beta/x"},
    };
    for (const TypedCase& c : cases)
    {
        // The placeholder lets a missing address show up as an ordinary mismatch. The other branch
        // dereferences the result only when the expectation fails, which is when there is a value.
        const std::optional<std::string> url = URLMethods::ExtractURLFromString(c.typed);
        if (c.expected)
            EXPECT_EQ(url.value_or("(none)"), c.expected) << c.typed;
        else
            EXPECT_FALSE(url) << c.typed << " gave " << *url;
    }
}

TEST(URLMethodsTest, SearchesEncodeTheQueryBytes)
{
    // Built from the constant, so the expectations hold whichever host it names.
    const std::string base = "http://" + std::string(URLMethods::kSearchEngineHost) + "/search?q=";
    EXPECT_EQ(URLMethods::ExtractSearchEngineQueryURLFromString("?big cat"), base + "big+cat");
    // With nothing behind it, the question mark is itself the query and gets encoded; above, it
    // was only the marker and was dropped.
    EXPECT_EQ(URLMethods::ExtractSearchEngineQueryURLFromString("?"), base + "%3F");
    // The outer spaces are trimmed first, then each UTF-8 byte of ï is encoded, C3 and AF.
    EXPECT_EQ(URLMethods::ExtractSearchEngineQueryURLFromString(" ï "), base + "%C3%AF");
    // The characters &, = and / are encoded so that they stay part of the query value.
    EXPECT_EQ(URLMethods::ExtractSearchEngineQueryURLFromString("a-b.c_d~e&f=g/h"),
              base + "a-b.c_d~e%26f%3Dg%2Fh");
    EXPECT_FALSE(URLMethods::ExtractSearchEngineQueryURLFromString(" \n"));
    EXPECT_TRUE(URLMethods::CheckIfStringIsForcedSearchEngineQuery("?x"));
    // Only the very first character decides; leading white space is not skipped here.
    EXPECT_FALSE(URLMethods::CheckIfStringIsForcedSearchEngineQuery(" ?x"));
}

TEST(URLMethodsTest, SchemesHostsAddressesAndPorts)
{
    EXPECT_TRUE(URLMethods::CheckIfURLSchemeIsValid("svn+ssh"));
    EXPECT_TRUE(URLMethods::CheckIfURLSchemeIsValid("a-1"));
    // The URI standard allows dots in a scheme, but here they are refused. That fits the table
    // above, where "shop.alpha.beta:8080/a" is a host with a port.
    EXPECT_FALSE(URLMethods::CheckIfURLSchemeIsValid("shop.alpha"));
    EXPECT_FALSE(URLMethods::CheckIfURLSchemeIsValid("1http"));
    EXPECT_FALSE(URLMethods::CheckIfURLSchemeIsValid(""));

    EXPECT_TRUE(URLMethods::CheckIfHostIsValid("intranet", 8080));
    // A host without a dot needs a valid port to pass; localhost below is accepted without one.
    EXPECT_FALSE(URLMethods::CheckIfHostIsValid("intranet", std::nullopt));
    EXPECT_FALSE(URLMethods::CheckIfHostIsValid("intranet", 70000));
    EXPECT_TRUE(URLMethods::CheckIfHostIsValid("localhost", std::nullopt));
    // An underscore may not lead, though the table above accepts one inside a label, as in
    // "alp_ha.beta".
    EXPECT_FALSE(URLMethods::CheckIfHostIsValid("_x.beta", std::nullopt));
    EXPECT_FALSE(URLMethods::CheckIfHostIsValid("al pha.beta", std::nullopt));
    EXPECT_FALSE(URLMethods::CheckIfHostIsValid(".alpha", std::nullopt));
    EXPECT_FALSE(URLMethods::CheckIfHostIsValid("", std::nullopt));

    // Leading zeros are allowed in any number, and the value decides: 010 and 000 are within 0 to
    // 255.
    EXPECT_TRUE(URLMethods::CheckIfIPAddressIsValid("010.000.0.255"));
    EXPECT_TRUE(URLMethods::CheckIfIPAddressIsValid("0000000001.0.0.0"));
    EXPECT_FALSE(URLMethods::CheckIfIPAddressIsValid("1.2.3.256"));
    EXPECT_FALSE(URLMethods::CheckIfIPAddressIsValid("1.2.3"));
    EXPECT_FALSE(URLMethods::CheckIfIPAddressIsValid("1.2.3.4.5"));
    EXPECT_FALSE(URLMethods::CheckIfIPAddressIsValid("1..3.4"));
    EXPECT_FALSE(URLMethods::CheckIfIPAddressIsValid("1.2.3.+4"));
    // The first number exceeds 64 bits, so it must be refused and not wrap round into range.
    EXPECT_FALSE(URLMethods::CheckIfIPAddressIsValid("99999999999999999999.1.1.1"));

    EXPECT_TRUE(URLMethods::CheckIfPortNumberIsValid(0));
    EXPECT_TRUE(URLMethods::CheckIfPortNumberIsValid(65535));
    EXPECT_FALSE(URLMethods::CheckIfPortNumberIsValid(65536));
    EXPECT_FALSE(URLMethods::CheckIfPortNumberIsValid(-1));
    EXPECT_FALSE(URLMethods::CheckIfPortNumberIsValid(std::nullopt));

    EXPECT_EQ(URLMethods::BuildURLWithScheme("https", "a.b/c"), "https://a.b/c");
    EXPECT_FALSE(URLMethods::BuildURLWithScheme("https", "a b"));
}

TEST(URLMethodsTest, FilesOfAFolderSkipHiddenOnesWhenAsked)
{
    namespace fs = std::filesystem;
    TestHome home;
    const fs::path root = home.Root() / "site";
    fs::create_directories(root / "b");
    fs::create_directories(root / ".hidden");
    // Writing a file does not create its folder, so both folders have to exist by now.
    for (const fs::path& file : {root / "a", root / "b" / "c", root / ".d", root / ".hidden" / "e"})
        std::ofstream(file) << "x";
    // If the listing followed this link, "link/c" would turn up in the results below.
    fs::create_directory_symlink(root / "b", root / "link");

    const auto names = [&](bool skipHidden)
    {
        std::vector<std::string> relative;
        for (const fs::path& file : URLMethods::RecursivelyExtractFilesFromDirectory(root, skipHidden))
            relative.push_back(file.lexically_relative(root).string());
        // Directory iteration has no specified order, so the names are sorted before comparing.
        std::sort(relative.begin(), relative.end());
        return relative;
    };
    // A link to a folder is listed as an item that is no folder, and not entered.
    EXPECT_EQ(names(true), (std::vector<std::string>{"a", "b/c", "link"}));
    // Skipping covers whole folders: "e" has no leading dot, yet it is missing above because its
    // folder has one.
    EXPECT_EQ(names(false), (std::vector<std::string>{".d", ".hidden/e", "a", "b/c", "link"}));
    // A plain file or a missing path as the start gives an empty list, not an exception.
    EXPECT_TRUE(URLMethods::RecursivelyExtractFilesFromDirectory(root / "a", true).empty());
    EXPECT_TRUE(URLMethods::RecursivelyExtractFilesFromDirectory(root / "missing", true).empty());
    EXPECT_TRUE(URLMethods::CheckIfURLIsDirectory(root));
    EXPECT_FALSE(URLMethods::CheckIfURLIsDirectory(root / "a"));
    EXPECT_FALSE(URLMethods::CheckIfURLIsDirectory(""));
}

} // namespace
