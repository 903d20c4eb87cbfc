/*
 * Checks the texts exchanged between a page's script and the program, along with mail and status
 * texts. An incoming message is found by its name and its parameters are then fitted to the types
 * that message takes. Replies and recent-scan rows go the other way as script source, in which
 * strings must be quoted so that their content cannot end the literal. The remaining tests cover
 * which addresses may go to the default browser and how mail addresses are encoded.
 */
#include "Text/ScriptBridgeTexts.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace
{

using Arguments = std::vector<BridgeArgument>;

TEST(ScriptBridgeTexts, EveryMessageIsFoundByItsNameAndNoOther)
{
    const std::span<const char* const> names = GetBridgeMessageNames();
    ASSERT_EQ(names.size(), 13u);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::optional<BridgeMessage> found = FindBridgeMessage(names[i]);
        ASSERT_TRUE(found.has_value()) << names[i];
        // The enumerators must stand in the same order as the names, because the enum value
        // doubles as an index into the name list. The parameter test below relies on this for its
        // failure messages.
        EXPECT_EQ(static_cast<size_t>(*found), i);
    }
    // The lookup is exact: a different case or a trailing space is enough to miss. The name
    // resolvePromise belongs to the function that replies call, not to a message.
    for (const char* unknown : {"", "showhelp", "ShowHelp", "resolvePromise", "getCopyrightString "})
        EXPECT_FALSE(FindBridgeMessage(unknown).has_value()) << unknown;
}

TEST(ScriptBridgeTexts, ParametersThatFitAreFilledUpAndOthersAreRefused)
{
    const struct
    {
        BridgeMessage message;
        Arguments given;
        // An empty optional means the message is refused, which differs from an empty list, the
        // right result for a message without parameters.
        std::optional<Arguments> expected;
    } cases[] = {
        // Missing parameters count as "" or 0; a body without params is an empty list.
        {BridgeMessage::GetCopyrightString, {}, Arguments{}},
        {BridgeMessage::GetRuleEnabled, {}, Arguments{std::string()}},
        {BridgeMessage::RerunRecentScanWithURLandWithScanType,
         {std::string("http://a/")},
         Arguments{std::string("http://a/"), int64_t{0}}},
        {BridgeMessage::ViewSource, {int64_t{4}}, Arguments{int64_t{4}, int64_t{0}, int64_t{0}}},
        // The unused first parameter of the two-parameter messages may be either kind.
        {BridgeMessage::RuleOptions,
         {int64_t{7}, std::string("ERR_1")},
         Arguments{int64_t{7}, std::string("ERR_1")}},
        {BridgeMessage::SpellOptions,
         {std::string("x"), std::string("colour")},
         Arguments{std::string("x"), std::string("colour")}},
        // More parameters than the operation takes.
        {BridgeMessage::ShowHelp, {int64_t{1}}, std::nullopt},
        {BridgeMessage::GetSpellingCorrect, {std::string("a"), std::string("b")}, std::nullopt},
        // A number where a text is expected, and a text where a number is.
        {BridgeMessage::GetRuleEnabled, {int64_t{3}}, std::nullopt},
        {BridgeMessage::OpenInDefaultBrowser, {std::string(), int64_t{3}}, std::nullopt},
        {BridgeMessage::RerunRecentScanWithURLandWithScanType,
         {std::string("http://a/"), std::string("1")},
         std::nullopt},
    };
    // The whole optional is compared, so the kinds of the arguments count as well as their values:
    // the number 3 and the text "3" are not equal.
    for (const auto& test : cases)
        EXPECT_EQ(FitBridgeArguments(test.message, test.given), test.expected)
            << GetBridgeMessageNames()[static_cast<size_t>(test.message)];
}

TEST(ScriptBridgeTexts, RepliesQuoteEveryResultButTheBooleans)
{
    // The result arrives as text, and only "true" and "false" become bare script booleans; even
    // "0" stays a quoted string. The typeof test keeps a page that lacks the function from raising
    // an error.
    EXPECT_EQ(BuildBridgeReply("7", "Copyright © 2026"),
              "if (typeof resolvePromise === 'function'){resolvePromise('7', 'Copyright © 2026', null);}");
    EXPECT_EQ(BuildBridgeReply("a", "true"),
              "if (typeof resolvePromise === 'function'){resolvePromise('a', true, null);}");
    EXPECT_EQ(BuildBridgeReply("a", "false"),
              "if (typeof resolvePromise === 'function'){resolvePromise('a', false, null);}");
    EXPECT_EQ(BuildBridgeReply("", ""),
              "if (typeof resolvePromise === 'function'){resolvePromise('', '', null);}");
    // A promise id of the page's choosing cannot end the literal.
    EXPECT_EQ(BuildBridgeReply("x');alert(1);//", "0"),
              "if (typeof resolvePromise === 'function'){resolvePromise('x\\');alert(1);//', '0', null);}");
}

TEST(ScriptBridgeTexts, StringLiteralsEscapeWhatWouldEndThem)
{
    // Control characters without a short form become \x and two hex digits, so a tab (9) turns
    // into \x09. U+2028 and U+2029 are escaped because older JavaScript treats them as line ends
    // inside a literal. Other non-ASCII text passes byte for byte. The unchanged "</script>" shows
    // that the quoting serves script source, not HTML.
    const struct
    {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it\\'s'"},
        {"back\\slash", "'back\\\\slash'"},
        {"two\nlines\r", "'two\\nlines\\r'"},
        {"tab\tbell\a", "'tab\\x09bell\\x07'"},
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "'line\\u2028para\\u2029'"},
        {"caf\xC3\xA9 \xE2\x80\x94", "'caf\xC3\xA9 \xE2\x80\x94'"},
        {"</script>", "'</script>'"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(QuoteScriptString(test.text), test.quoted) << test.text;
}

TEST(ScriptBridgeTexts, RecentScanKindsMapToScopeRows)
{
    // Kinds 1 to 3 keep their number and 5 shares row 1. The others tried, among them 4, zero and
    // a negative value, fall back to row 0.
    const std::pair<int64_t, int32_t> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 0},
                                                 {5, 1}, {0, 0}, {6, 0}, {-1, 0}};
    for (const auto& [kind, row] : cases)
        EXPECT_EQ(GetScanTypeRowOfRecentScanKind(kind), row) << kind;
}

TEST(ScriptBridgeTexts, RecentScansBecomeGuardedTableRows)
{
    // Without rows there is no script at all, so the caller gets an empty string rather than a
    // bare guard.
    EXPECT_EQ(BuildRecentScansScript({}, 2), "");
    // Each row becomes a complete statement with its own guard. The row's number comes after the
    // address, followed by the 2 passed for the whole list. The apostrophe in the second address
    // shows that addresses go through the same quoting as replies.
    const RecentScanRow rows[] = {{"http://a.example/", 0}, {"http://b.example/it's", 1}};
    EXPECT_EQ(BuildRecentScansScript(rows, 2),
              "if (typeof addRowToRecentURLsTable === "
              "'function'){addRowToRecentURLsTable('http://a.example/', 0, 2, "
              "'Map again');}"
              "if (typeof addRowToRecentURLsTable === "
              "'function'){addRowToRecentURLsTable('http://b.example/it\\'s', "
              "1, 2, 'Map again');}");
}

TEST(ScriptBridgeTexts, OnlyWebAddressesGoToTheDefaultBrowser)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b#c", true},
        {"https://user@example.com:8443/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/", false},
        {"data:text/html,hi", false},
        {"http:///nohost", false},
        {"example.com", false},
        {"", false},
        {"x-scheme-handler://example.com/", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(IsAddressForDefaultBrowser(address), allowed) << address;
}

// The header value of a mailto address, decoded.
std::string MailtoField(const std::string& address, const std::string& field)
{
    // Searching for "field=" works because "=" inside a value is encoded, so a bare one ends a
    // field name. In "mailto:x?subject=a%20b&body=c" the subject is found at 9 and its value
    // begins at 17. The "&" is at 22, which leaves 22 - 9 - 7 - 1 = 5 characters, decoded as "a
    // b".
    const size_t at = address.find(field + "=");
    const size_t end = address.find('&', at);
    const std::string encoded =
        address.substr(at + field.size() + 1, end == std::string::npos ? end : end - at - field.size() - 1);
    // GLib returns null for a malformed escape, and a std::string must not be built from null.
    // Otherwise the buffer belongs to the caller, so it is copied before it is freed.
    char* const decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
    std::string result = decoded ? decoded : "";
    g_free(decoded);
    return result;
}

TEST(ScriptBridgeTexts, SupportMailKeepsTheWholeBody)
{
    const std::string body = BuildSupportMailBody("Debian GNU/Linux 13", "Mozilla/5.0 (X11; Linux)",
                                                  "m_crawlDepth\t 3\nm_homePage\t a&b=c?d#e\n");
    EXPECT_EQ(
        body,
        "\n\n## Please type your message above this line ##\n\nDebian GNU/Linux 13 userAgent Mozilla/5.0 "
        "(X11; Linux)\nchanged preferences\nm_crawlDepth\t 3\nm_homePage\t a&b=c?d#e\n");
    // Without a user agent its label goes too, whereas the preferences heading stays even when
    // nothing follows it.
    EXPECT_EQ(BuildSupportMailBody("Linux", "", ""),
              "\n\n## Please type your message above this line ##\n\nLinux\nchanged preferences\n");
    const std::string subject = BuildSupportMailSubject("1.2.3");
    EXPECT_EQ(subject, "Quorvane 1.2.3 Support Request");

    const std::string address = BuildMailtoAddress(kSupportMailAddress, subject, body);
    EXPECT_TRUE(address.starts_with(
        "mailto:support@quorvane.example?subject=Quorvane%201.2.3%20Support%20Request&body="))
        << address;
    // Only the separator "&" is left bare: the body's own "&", "=", "?" and "#" are encoded.
    EXPECT_EQ(address.find_first_of("#? \n", address.find("&body=")), std::string::npos) << address;
    // The search starts one past the "&" that introduces the body, so any hit would be an
    // unencoded "&" of the body, which a mail program would take for the start of another field.
    EXPECT_EQ(address.find('&', address.find("&body=") + 1), std::string::npos) << address;
    EXPECT_EQ(MailtoField(address, "subject"), subject);
    // Decoding must give back the exact body, with its tabs, newlines and reserved characters.
    EXPECT_EQ(MailtoField(address, "body"), body);
}

TEST(ScriptBridgeTexts, BrokenRuleMailNamesTheRuleAndTheFirstPage)
{
    EXPECT_EQ(BuildBrokenRuleMailSubject("1.2.3", "ERR_LINK"), "Tallisk 1.2.3 False Positive ERR_LINK");
    // The body is never empty: without an address it is a single space, and an address is set
    // between spaces.
    EXPECT_EQ(BuildBrokenRuleMailBody(""), " ");
    EXPECT_EQ(BuildBrokenRuleMailBody("http://a.example/p"), " URL http://a.example/p ");
}

TEST(ScriptBridgeTexts, StatusAndNotificationTexts)
{
    EXPECT_EQ(BuildLoggingStartedText("Quorv.log"), "Start logging to 'Quorv.log'");
    EXPECT_EQ(BuildLoggingFinishedText("Quorv.log"), "Finished logging to 'Quorv.log'");
    EXPECT_EQ(BuildSitemapCompleteText("http://a.example/"), "Map produced for:\nhttp://a.example/");
}

} // namespace
