// The address field's colouring: which part of an address is dimmed.
#include "Text/AddressBarText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

// Pins the string rules behind the address field: which schemes count, where the dimmed part
// begins, what counts as a path, and when the placeholder text stands in for the address. Most
// tests run a table of addresses through one function and stream the input into the check, so a
// failing row names itself. The tests share no state and can run in any order.
TEST(AddressBarTextTest, OnlyTheHttpAndHttpsSchemesCount)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"http://a.example/", "http"},
        {"HTTPS://a.example/", "https"},
        {"ftp://a.example/", std::nullopt},
        {"a.example", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, scheme] : cases)
        EXPECT_EQ(AddressBarText::ExtractHTTPOrHTTPSSchemeFromURL(url), scheme) << url;
}

TEST(AddressBarTextTest, ThePathStartsAtTheFirstSlashAfterTheHost)
{
    const std::pair<std::string, std::optional<size_t>> cases[] = {
        {"https://a.example/docs/page.html", 17},
        {"http://a.example/docs", 16},
        // No path, or "/" alone: all in the text colour.
        {"https://a.example", std::nullopt},
        {"https://a.example/", std::nullopt},
        {"http://a/", std::nullopt},
        // Not an http or https address.
        {"file:///home/user/site/", std::nullopt},
        {"ftp://a.example/docs", std::nullopt},
        {"just some words / here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, start] : cases)
        EXPECT_EQ(AddressBarText::FindDimmedPathStart(text), start) << text;
}

TEST(AddressBarTextTest, APathOfASlashAloneIsNoPath)
{
    EXPECT_EQ(AddressBarText::ExtractValidPathFromURL("https://a.example/"), std::nullopt);
    // The query stays part of the returned path.
    EXPECT_EQ(AddressBarText::ExtractValidPathFromURL("https://a.example/x?y=1"), "/x?y=1");
    EXPECT_EQ(AddressBarText::ExtractValidPathFromURL("https://"), std::nullopt);
}

TEST(AddressBarTextTest, HelpPagesShowThePlaceholder)
{
    EXPECT_EQ(AddressBarText::GetPlaceholderAddressBarText(),
              "Enter the URL of the website you wish to map, or click the \"Open File...\" button to map a "
              "local site");
    // The identifier must occur whole: the row that has only its "Help/App/" tail does not match.
    const std::string help = "file:///usr/share/quorv/Help/App";
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"file:///usr/share/quorv/Help/App/welcome.htm", help, true},
        // Anywhere in the address, not only at its start.
        {"view-source:file:///usr/share/quorv/Help/App/a.htm", help, true},
        {"https://a.example/Help/App/", help, false},
        {"", help, false},
        // No identifier marks nothing.
        {"https://a.example/", "", false},
    };
    for (const auto& [address, identifier, shows] : cases)
        EXPECT_EQ(AddressBarText::ShowsPlaceholderInsteadOf(address, identifier), shows) << address;
}
