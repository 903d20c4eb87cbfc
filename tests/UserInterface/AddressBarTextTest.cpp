// The address field's colouring: which part of an address is dimmed.
#include "Text/AddressBarText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    EXPECT_EQ(AddressBarText::ExtractValidPathFromURL("https://a.example/x?y=1"), "/x?y=1");
    EXPECT_EQ(AddressBarText::ExtractValidPathFromURL("https://"), std::nullopt);
}
