#include "Foundation/RedactUserInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(RedactUserInfo, RemovesUserNamesAndPasswordsFromEveryAddress)
{
    const struct
    {
        std::string text;
        std::string redacted;
    } cases[] = {
        {"http://example.com/a", "http://example.com/a"},
        {"http://user:secret@example.com/a", "http://example.com/a"},
        {"https://user@example.com:8080/", "https://example.com:8080/"},
        {"http://a:b@c@example.com?x=1", "http://example.com?x=1"},
        {"http://user:secret@example.com", "http://example.com"},
        {"//user:secret@example.com/p", "//example.com/p"},
        {"ftp://u:p@host#frag", "ftp://host#frag"},
        // In a log line, every address of it.
        {"redirect from http://u:p@a.test/x to http://v:q@b.test/y done",
         "redirect from http://a.test/x to http://b.test/y done"},
        {"<a href=\"http://u:p@a.test/\">", "<a href=\"http://a.test/\">"},
        // An "@" after the authority is no user information.
        {"http://example.com/mail@me", "http://example.com/mail@me"},
        {"http://example.com/?to=a@b", "http://example.com/?to=a@b"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        // A "//" inside a path starts no authority.
        {"http://example.com/a//b@c", "http://example.com/a//b@c"},
        {"", ""},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(RedactUserInfo(row.text), row.redacted) << row.text;
        EXPECT_EQ(HasUserInfo(row.text), row.text != row.redacted) << row.text;
    }
}

TEST(RedactUserInfo, AuthorityWithUserInfoNamesTheHostTheSecretIsFor)
{
    EXPECT_EQ(AuthorityWithUserInfo("http://u:p@a.test:8080/x"), "u:p@a.test:8080");
    EXPECT_EQ(AuthorityWithUserInfo("http://u:p@a.test"), "u:p@a.test");
    EXPECT_EQ(AuthorityWithUserInfo("http://a.test/u:p@b"), "");
    EXPECT_EQ(AuthorityWithUserInfo("relative/path"), "");
    EXPECT_NE(AuthorityWithUserInfo("http://u:p@a.test/"), AuthorityWithUserInfo("http://u:p@b.test/"));
}

} // namespace
